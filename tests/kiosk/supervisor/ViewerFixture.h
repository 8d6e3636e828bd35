#pragma once

#include "FakeSupervisorHost.h"
#include "tests/kiosk/reports/ReportsSite.h"

#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// The report menu with its viewer open on one function, worked through the
// viewer's keypad.
class ViewerTest : public ReportsSite
{
protected:
    void TearDown() override
    {
        if (mainMenu::current())
            delete mainMenu::current();
        ReportsSite::TearDown();
    }

    reportView *openViewer(const QString &code)
    {
        mainMenu *menu = mainMenu::showForSupervisor(host);
        menu->openFunction(code);
        reportView *viewer = menu->viewer();
        // Active, so that the entry boxes get the focus as on the kiosk.
        if (viewer && !QTest::qWaitForWindowActive(viewer))
            ADD_FAILURE() << "the viewer did not become the active window";
        return viewer;
    }
    // Closes the viewer and lets it go, so that the menu can open the next one.
    static void closeViewer(reportView *viewer)
    {
        viewer->cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(mainMenu::current()->viewer());
    }

    // Presses one key by its caption ("0".."9", "A".."F", "FRONT", "BACK",
    // "CLEAR", "ENTER"), whatever the key shows in the current function.
    static void press(reportView *viewer, const QString &caption)
    {
        int index = -1;
        if (caption.size() == 1 && caption.at(0).isDigit())
            index = caption.toInt();
        else if (caption.size() == 1 && caption.at(0) >= QLatin1Char('A')
            && caption.at(0) <= QLatin1Char('F'))
            index = 10 + caption.at(0).unicode() - 'A';
        else
            index = QStringList { "FRONT", "BACK", "CLEAR", "ENTER" }.indexOf(caption) + 16;
        ASSERT_GE(index, 0);
        viewer->cmdNumPad.at(index)->click();
    }
    // Presses a digit key per character.
    static void type(reportView *viewer, const QString &digits)
    {
        for (const QChar digit : digits)
            press(viewer, QString(digit));
    }

    FakeSupervisorHost host;
    FakeReportPrinter printer;
};
