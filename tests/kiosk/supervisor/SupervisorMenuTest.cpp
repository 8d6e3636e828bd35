/*
 * Works the report menu through its buttons and reads what comes out: printed bytes, the viewer's
 * text, the journal, message boxes and the calls made to a fake host. A report button opens a
 * viewer that prints some time after the click, so the tests wait until the fake printer's list or
 * the box list fills. Closing the viewer brings the menu back, while Exit and Quit are judged by
 * the host calls they cause. Printer settings have to be in place before the menu opens, because
 * opening it already tries to start a serial printer.
 */
#include "FakeSupervisorHost.h"
#include "tests/kiosk/reports/Golden.h"
#include "tests/kiosk/reports/ReportsSite.h"

#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/WaitUntil.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

// The report menu and its viewer as the supervisor works them.
class SupervisorMenuTest : public ReportsSite
{
protected:
    void SetUp() override
    {
        ReportsSite::SetUp();
        // Fixes the start of the reported period, which shows up as "From 04Mar2026 18:00" in the
        // totals.
        reconciled(QStringLiteral("2026-03-04 18:00:00"));
    }
    void TearDown() override
    {
        // A menu left open by the test is deleted while the base fixture still stands.
        if (mainMenu::current())
            delete mainMenu::current();
        ReportsSite::TearDown();
    }

    mainMenu *open(mainMenu::Opening opening = mainMenu::Opening::SupervisorCard)
    {
        return mainMenu::showForSupervisor(host, opening);
    }
    // Opens a function and waits until its report has been printed.
    reportView *runPrinted(mainMenu *menu, QPushButton *button)
    {
        // The viewer is asked for after the click, which opens it. The wait ends with the first
        // entry in the printer's list, so this helper suits only the first report of a test.
        button->click();
        reportView *viewer = menu->viewer();
        EXPECT_TRUE(viewer);
        EXPECT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000)) << "nothing printed";
        return viewer;
    }

    FakeSupervisorHost host;
    FakeReportPrinter printer;
};

TEST_F(SupervisorMenuTest, TheMenuOffersTheBuiltFunctions)
{
    mainMenu *menu = open();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Main Menu"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->CMD_MIV_TOTAL->isEnabled());
    EXPECT_TRUE(menu->CMD_PRNT_TX_DET->isEnabled());
    EXPECT_TRUE(menu->CMD_RECON_TOTALS->isEnabled());
    EXPECT_TRUE(menu->CMD_BKUP_JRN->isEnabled());
    EXPECT_TRUE(menu->cmdOtherFunctions->isEnabled());
    EXPECT_TRUE(menu->CMD_EXIT->isVisible());
    // Quit belongs to the opening from system configuration; there the two buttons change places.
    EXPECT_FALSE(menu->CMD_QUIT->isVisible());
    EXPECT_FALSE(menu->CMD_ONE_TOUCH_PRNT->isVisible());
    EXPECT_EQ(menu->OutputFile, gSettings.ReportPath + QStringLiteral("output.txt"));
}

TEST_F(SupervisorMenuTest, OtherFunctionsWithoutMaintenanceKeepTheMenu)
{
    mainMenu *menu = open();
    // offersOtherFunctions is not set on the host here, so the click is refused with a line in the
    // log but none in the journal.
    const qsizetype before = journal().size();
    menu->cmdOtherFunctions->click();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("Other Administrative Functions are not available.")));
    EXPECT_EQ(journal().size(), before);
}

TEST_F(SupervisorMenuTest, MachineTotalsAreShownAndPrinted)
{
    // One deposit of two cheques gives 0001 transactions and 00002 cheques, padded to four and
    // five digits. The period runs from the seeded reconcile to the test clock's 14:03.
    deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000, "AB");
    mainMenu *menu = open();
    reportView *viewer = runPrinted(menu, menu->CMD_MIV_TOTAL);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("S01 Display MIV Total"));
    const QByteArray expected = "Display MIV Total 0001\r\n\r\nFrom 04Mar2026 18:00 To 05Mar2026 14:03\r\n\r\n\r\n"
                                "Total No. of Transaction    : 0001\r\nTotal No. of CHQ            : 00002\r\n\r\n\r\n";
    EXPECT_EQ(printer.printed.value(0), expected);
    EXPECT_EQ(printer.flushes, 1);
    // The viewer shows the same text as was printed, with CRLF turned into the line feeds that
    // toPlainText() returns.
    EXPECT_EQ(viewer->FileView->toPlainText(), QString::fromLatin1(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(journal().contains("MIV 0001 Display MIV Total 0001\r\n"));
    EXPECT_TRUE(journal().contains("Total No. of CHQ            : 00002"));

    viewer->cmdClose->click();
    EXPECT_TRUE(menu->isVisible()) << "closing the viewer brings the menu back";
}

TEST_F(SupervisorMenuTest, TheSerialPrinterIsWaitedFor)
{
    // A printer that is not on USB is waited for once per report. No deposit is seeded, so the
    // report ends with "No Record Found.", 16 characters and CRLF, which makes the 18 bytes
    // compared below.
    printer.usb = false;
    mainMenu *menu = open();
    runPrinted(menu, menu->CMD_PRNT_TX_DET);
    EXPECT_EQ(printer.deliveryWaits, 1);
    EXPECT_EQ(printer.printed.value(0).right(18), QByteArray("No Record Found.\r\n"));
}

TEST_F(SupervisorMenuTest, APrinterThatFailsIsReported)
{
    // The fake lists the report even when it refuses it, so the wait in runPrinted() still ends
    // and the box can be checked.
    printer.printerReady = false;
    mainMenu *menu = open();
    runPrinted(menu, menu->CMD_MIV_TOTAL);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Print Log File"));
}

// Nothing goes to the printer, whose refusal of a missing file would read
// as a printer fault: the viewer says the report was not built.
TEST_F(SupervisorMenuTest, AReportThatCannotBeBuiltIsNotPrintedAndTheViewerSaysSo)
{
    exec(QStringLiteral("DROP TABLE TRANS_HEAD"));
    mainMenu *menu = open();
    menu->CMD_MIV_TOTAL->click();
    reportView *viewer = menu->viewer();
    // runPrinted() would not do here: no print ever comes, so its wait would run out. The box is
    // awaited instead.
    ASSERT_TRUE(waitUntil([this] { return !prompter.boxes.isEmpty(); }, 5000));
    EXPECT_TRUE(printer.printed.isEmpty());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Report Not Built"));
    EXPECT_EQ(prompter.boxes.at(0).text,
              QStringLiteral("S01 Display MIV Total could not be built from the database.\r\n"
                             "Nothing has been printed.\r\n"
                             "Please consult with the system administrator for further action."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(viewer->FileView->toPlainText(),
              QStringLiteral("S01 Display MIV Total could not be built from the database.\n"
                             "Nothing has been printed.\n"
                             "Please consult with the system administrator for further action."));
    EXPECT_TRUE(log.contains(QStringLiteral("Display MIV Totals\r\nError Description: ")));
    // No output file is left behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(menu->OutputFile));
    EXPECT_TRUE(viewer->isEnabled());
}

TEST_F(SupervisorMenuTest, ExitWarnsOfHardwareFailuresSinceTheReconcile)
{
    deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000);
    // The event is later than the seeded reconcile at 18:00 the day before, so it belongs to the
    // open period.
    event("2026-03-05 09:16:00", "2266", 1, "2026-03-05");
    mainMenu *menu = open();
    // The answer is queued before the click, because the question is asked and answered inside it.
    // No keeps the menu open and makes no host call.
    prompter.answers << Prompter::No;
    menu->CMD_EXIT->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Reconcile Needed"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(host.calls.isEmpty());

    prompter.answers << Prompter::Yes;
    menu->CMD_EXIT->click();
    // A running engine is stopped before it is started again; the order of the list is part of the
    // check.
    EXPECT_EQ(host.calls, (QStringList { "ResetChequeProcess", "StopEngine", "ReStartEngine" }));
}

TEST_F(SupervisorMenuTest, ExitWithoutFailuresRestartsAStoppedEngine)
{
    // A fault of a deposit without a transaction number does not count.
    deposit(1, "2026-03-05 09:15:00", 0, "123456789012", 0, 0);
    event("2026-03-05 09:16:00", "2156", 1, "2026-03-05");
    host.engineRunning = false;
    mainMenu *menu = open();
    // Deposit 1 has transaction number 0, so the event leaves the result at 0 and Exit asks
    // nothing. StopEngine is missing from the calls below because the engine is already stopped.
    EXPECT_EQ(menu->isReconcileReq(), 0);
    menu->CMD_EXIT->click();
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(host.calls, (QStringList { "ResetChequeProcess", "ReStartEngine" }));
}

TEST_F(SupervisorMenuTest, FromSystemConfigurationQuitSendsTheKioskToIdle)
{
    mainMenu *menu = open(mainMenu::Opening::SystemConfiguration);
    EXPECT_FALSE(menu->CMD_EXIT->isVisible());
    EXPECT_TRUE(menu->CMD_QUIT->isVisible());
    menu->CMD_QUIT->click();
    EXPECT_EQ(host.calls, QStringList { "SendTimeout 1001" });

    host.calls.clear();
    // With the engine stopped the same Quit makes no host call. The list is cleared first so that
    // the call of the first round does not count.
    host.engineRunning = false;
    open(mainMenu::Opening::SystemConfiguration)->CMD_QUIT->click();
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(SupervisorMenuTest, TheSerialPrinterStartsWithTheMenuAndClosesWithIt)
{
    printer.usb = false;
    // Set before open(), since the start is tried while the menu opens. A failed start is logged
    // and the menu opens all the same.
    printer.serialStarts = false;
    mainMenu *menu = open();
    EXPECT_TRUE(log.contains(QStringLiteral("Serial printer is not working.")));
    // The printer counts as working from here on, so that leaving the menu has something to close.
    // CMD_QUIT is hidden in this opening, but click() works on a hidden button as long as it is
    // enabled.
    printer.isWorking = true;
    menu->CMD_QUIT->click();
    EXPECT_EQ(printer.closes, 1);
}

TEST_F(SupervisorMenuTest, PrintingAJournalSliceLeavesTheJournalFileWhole)
{
    mainMenu *menu = open();
    menu->openFunction(QStringLiteral("11"));
    reportView *viewer = menu->viewer();
    // The journal of the date the viewer built.
    const QString journalFile = gSettings.ReportPath + QStringLiteral("Journal 05Mar2026.txt");
    {
        // The inner block closes the file at its end, so the text is on disk before the viewer
        // prints.
        QFile file(journalFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the whole journal");
    }
    viewer->JournalOfDateFile = journalFile;
    QString text;
    // Each line is 54 characters long with its line feed, 5400 in all, so the cursor position 5000
    // below lies inside the text.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1 of the journal with some text padding it out\n").arg(i, 3, 10, QLatin1Char('0'));
    viewer->FileView->setPlainText(text);
    QTextCursor cursor = viewer->FileView->textCursor();
    cursor.setPosition(5000);
    viewer->FileView->setTextCursor(cursor);

    viewer->cmdPrint_Click();
    ASSERT_EQ(printer.printed.size(), 1);
    // The print starts 600 characters before the cursor and runs to the end: 5000 - 600 = 4400,
    // which leaves the last 1000 characters and begins in the middle of a line.
    EXPECT_EQ(QString::fromUtf8(printer.printed.at(0)), text.mid(4400).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // The slice goes through output.txt and not through the journal file the viewer points at;
    // written there, it would cut the day's journal down to the slice.
    EXPECT_EQ(printer.printedPaths.at(0), gSettings.ReportPath + QStringLiteral("output.txt"));
    EXPECT_EQ(menu->OutputFile, gSettings.ReportPath + QStringLiteral("output.txt"));
    EXPECT_EQ(fileBytes(journalFile), QByteArray("the whole journal"));

    // Starting 600 characters before position 100 would fall below zero, so the print begins at
    // the start and takes the whole text.
    cursor.setPosition(100);
    viewer->FileView->setTextCursor(cursor);
    viewer->cmdPrint_Click();
    EXPECT_EQ(QString::fromUtf8(printer.printed.at(1)), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    viewer->FileView->clear();
    viewer->cmdPrint_Click();
    // Still 2: an empty view sends nothing to the printer and raises a box instead, the first one
    // of this test.
    EXPECT_EQ(printer.printed.size(), 2);
    EXPECT_EQ(prompter.boxes.value(0).title, QStringLiteral("Print Journal"));
}

} // namespace
