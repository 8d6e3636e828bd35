#pragma once

#include "kiosk/devices/printing/PrintedDocument.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "tests/kiosk/devices/printing/FakePrintQueue.h"
#include "tests/kiosk/devices/printing/ScriptedUsbStatus.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

// What the USB receipt printers' fixtures share: a started site, a fake
// clock, queue and status monitor for the device, every log line collected
// in `logLines` and the prints the fixture collects in `documents`.
class UsbDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        Clock::setInstance(&clock);
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &receiver,
                         [this](const QString &line) { logLines.append(line); });
    }

    void TearDown() override { Clock::setInstance(nullptr); }

    // The lines logged so far, without their level and time stamp.
    QStringList logTexts() const
    {
        QStringList texts;
        for (const QString &line : logLines)
            texts << line.mid(line.indexOf(QStringLiteral(" :")) + 2);
        return texts;
    }
    bool logged(const QString &text) const { return logTexts().contains(text); }
    bool loggedPart(const QString &part) const
    {
        for (const QString &text : logTexts()) {
            if (text.contains(part))
                return true;
        }
        return false;
    }
    // The level mark of the first line with exactly this text: "E", "W" or "-".
    QString levelOf(const QString &text) const
    {
        for (const QString &line : logLines) {
            if (line.mid(line.indexOf(QStringLiteral(" :")) + 2) == text)
                return line.left(1);
        }
        return QString();
    }

    TempSite site;
    FakeClock clock { QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30)) };
    RecordingPrompter prompter;
    FakePrintQueue queue;
    ScriptedUsbStatus status;
    QObject receiver;
    QList<PrintedDocument> documents;
    QStringList logLines;
};
