/*
 * Runs supervisor menu functions through the real menu and viewer while the host, the printer and
 * the answers to message boxes are scripted. A test queues its answers, opens the menu, starts a
 * function by button or code, then waits on what the function leaves behind: printed files, boxes,
 * viewer text or the viewer's own deletion. The checks then compare the print order, the journal,
 * the log and the database with what the operator was shown. The printer, the prompter and the
 * journal keep their contents within a test, so a test that runs two functions has to clear the
 * printer between them.
 */
#include "tests/kiosk/reports/ReportDay.h"

#include "kiosk/supervisor/dlgReconcile.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/WaitUntil.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// The viewer running the reports of the kiosk's day from the menu, and
// Reconciliation Express.
class ViewerFunctionsTest : public ReportDayTest
{
protected:
    void TearDown() override
    {
        // The menu is reached through a static accessor and would outlive the test. It goes first,
        // while the host member it was opened with and the base fixture still exist.
        if (mainMenu::current())
            delete mainMenu::current();
        ReportDayTest::TearDown();
    }

    mainMenu *open() { return mainMenu::showForSupervisor(host); }
    // The first line of each printed report.
    QStringList printedTitles() const
    {
        QStringList titles;
        // The title ends at the first CRLF. A file without one would give an empty title, because
        // QByteArray::left() treats the -1 from indexOf() as zero.
        for (const QByteArray &file : printer.printed)
            titles << QString::fromUtf8(file.left(file.indexOf("\r\n")));
        return titles;
    }
    // Made for use as a waitUntil condition: it flushes the pending deferred deletes itself, then
    // relies on QPointer turning null once the viewer is destroyed.
    static bool closed(const QPointer<reportView> &viewer)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return viewer.isNull();
    }
    // Looks through all the boxes raised so far, so a test can ask for one title without fixing
    // how many boxes came before it.
    bool titled(const QString &title) const
    {
        for (const Prompter::Box &box : prompter.boxes) {
            if (box.title == title)
                return true;
        }
        return false;
    }
    // Gives the reconcile times joined by a bar. A single untouched row reads as its bare time, so
    // an added, removed or changed row makes the text differ.
    QString reconcileRows() const
    {
        const Recordset rs = gSettings.DBConn->query(QStringLiteral("SELECT CONCILE_TM FROM RECONCILE_DT"));
        QStringList rows;
        for (const QVariantList &row : rs.rows())
            rows << row.at(0).toString();
        return rows.join(QLatin1Char('|'));
    }

    FakeSupervisorHost host;
    FakeReportPrinter printer;
};

// These are compared whole with the first printed line. They follow no common pattern: the
// retained summary has no 0001, and the reconcile totals have a tab before it.
const QString MachineTotalsTitle = QStringLiteral("Display MIV Total 0001");
const QString TransactionDetailsTitle = QStringLiteral("Display Transaction Details 0001");
const QString RetainedSummaryTitle = QStringLiteral("Display Card and Cheque Retained Summary");
const QString UnsentTitle = QStringLiteral("Display Unsent Cheque Details 0001");
const QString HardwareFailureTitle = QStringLiteral("Display Hardware Failure Cheque Details 0001");
const QString ReconcileTotalsTitle = QStringLiteral("MIV Reconcile Totals\t0001");

TEST_F(ViewerFunctionsTest, EveryVisibleButtonPrintsItsReport)
{
    kioskDay();
    mainMenu *menu = open();
    // These functions stay off the menu; three of the reports are still opened by code further
    // down.
    for (QPushButton *hidden : { menu->CMD_PRNT_CRD_RET_TX_SUMM, menu->CMD_PRNT_TIME_CHQ_TX_SUMM,
                                 menu->CMD_ONE_TOUCH_PRNT, menu->CMD_CHQ_CASS_STATS, menu->CMD_PRNT_UNSENT_CHQ })
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();

    const struct
    {
        QPushButton *button;
        // Used only in the rows without a button. The S number in a heading is separate from the
        // code: the row for 10 expects S04 and the row for 14 expects S05.
        QString code;
        const char *heading;
        QString title;
    } functions[] = {
        { menu->CMD_PRNT_CRD_RET_TIME_CHQ_SUMM, "03", "S03 Display Card and Cheque Retained Summary",
          RetainedSummaryTitle },
        { menu->CMD_PRNT_ERR_STATS, "10", "S04 Display Error Statistics", "Display Error Statistics 0001" },
        { menu->CMD_PRNT_HARDWARE_FAIL_CHQ, "14", "S05 Display Hardware Failure Cheque Details", HardwareFailureTitle },
        // The hidden functions, reached through the menu's function entry.
        { nullptr, "04", "S04 Display Card Retained Transaction Summary",
          "Display Card Retained Transaction Summary 0001" },
        { nullptr, "05", "S05 Display Cheque Retained Transaction Summary", "Display Cheque Retained Transaction" },
        { nullptr, "13", "S13 Display Unsent Cheque Details", UnsentTitle },
    };
    for (const auto &function : functions) {
        // Without this the wait below would be met at once by the previous function's file, and
        // the title check would see two files.
        printer.printed.clear();
        if (function.button) {
            EXPECT_TRUE(function.button->isVisible() && function.button->isEnabled()) << function.heading;
            function.button->click();
        } else {
            menu->openFunction(function.code);
        }
        reportView *viewer = menu->viewer();
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000)) << function.heading;
        EXPECT_EQ(viewer->windowTitle(), QLatin1String(function.heading));
        // Comparing the whole list also proves that the function printed exactly one file.
        EXPECT_EQ(printedTitles(), QStringList { function.title });
        viewer->cmdClose->click();
        // The closed viewer is deleted later through the event queue. Flushing it here lets the
        // menu open a fresh viewer for the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ViewerFunctionsTest, TheCassetteStatusIsShownNotPrinted)
{
    kioskDay();
    mainMenu *menu = open();
    menu->openFunction(QStringLiteral("09"));
    reportView *viewer = menu->viewer();
    // The status is built after the function opens, so the test waits for text that belongs to the
    // finished display.
    EXPECT_TRUE(waitUntil([viewer] { return viewer->FileView->toPlainText().contains(QStringLiteral("% full")); }, 5000));
    // Checked once the text is on show and before Print is pressed, so the single title below can
    // come only from the click.
    EXPECT_TRUE(printer.printed.isEmpty());
    viewer->cmdPrint->click();
    EXPECT_EQ(printedTitles(), QStringList { QStringLiteral("Display Cheque Cassette Status 0001") });
}

TEST_F(ViewerFunctionsTest, ReconciliationExpressPrintsTheCopiesThenTheTotals)
{
    kioskDay();
    // One answer for each box in turn: Ok starts the printing, each Yes asks for another copy, and
    // No ends the copies and goes on to the totals.
    prompter.answers << Prompter::Ok << Prompter::Yes << Prompter::Yes << Prompter::No;
    mainMenu *menu = open();
    menu->openFunction(QStringLiteral("06"));
    reportView *viewer = menu->viewer();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("S06 Reconciliation Express"));
    // Three copies of five reports and one reconcile totals file: 3 * 5 + 1 = 16.
    ASSERT_TRUE(waitUntil([this] { return printer.printed.size() == 16; }, 10000)) << printer.printed.size();

    const QStringList copy { MachineTotalsTitle, TransactionDetailsTitle, RetainedSummaryTitle, UnsentTitle,
                             HardwareFailureTitle };
    // The order counts as well as the number: each copy is complete before the next begins, and
    // the totals come once, after the last copy.
    EXPECT_EQ(printedTitles(), copy + copy + copy + QStringList { ReconcileTotalsTitle });
    ASSERT_EQ(prompter.boxes.size(), 4);
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Proceed Reconciliation Express printing?"));
    EXPECT_EQ(prompter.boxes.at(0).buttons, Prompter::Buttons::OkCancel);
    // No and Cancel differ here. No leads on to the totals, while Cancel, tried in the next test,
    // closes the viewer without them.
    EXPECT_EQ(prompter.boxes.at(1).buttons, Prompter::Buttons::YesNoCancel);
    EXPECT_TRUE(prompter.boxes.at(1).text.startsWith(QStringLiteral("Print another Reconciliation Express Printing copies?\r\n")));
    // Journalled once for the whole run, not once for each of the three copies.
    EXPECT_EQ(journal().count("05Mar2026 14:03 MIV 0001 Reconciliation Express Printing Proceeding..\r\n"), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(" Reconciliation Express Printing Proceeding..")));
    // The reconciliation follows with Reset.
    EXPECT_TRUE(viewer->isVisible());
    // The viewer has to be usable again after the printing, as the operator goes on from here to
    // Reset.
    EXPECT_TRUE(viewer->isEnabled());
    EXPECT_TRUE(viewer->cmdBackup->isVisible() && viewer->cmdBackup->isEnabled());
    EXPECT_EQ(viewer->cmdBackup->text(), QStringLiteral("Reset"));
}

TEST_F(ViewerFunctionsTest, ReconciliationExpressCancelled)
{
    // Two rounds: Cancel at the first box, then Ok with Cancel after the first copy. The first
    // must stay first, because its check that the journal has no Proceeding line would fail once
    // the second round had written one.
    for (const QList<Prompter::Button> &answers :
         { QList<Prompter::Button> { Prompter::Cancel }, QList<Prompter::Button> { Prompter::Ok, Prompter::Cancel } }) {
        printer.printed.clear();
        prompter.answers = answers;
        mainMenu *menu = open();
        menu->openFunction(QStringLiteral("06"));
        // A QPointer and not a plain pointer, since the cancelled viewer deletes itself and the
        // wait has to notice that.
        QPointer<reportView> viewer = menu->viewer();
        EXPECT_TRUE(waitUntil([&viewer] { return closed(viewer); }, 5000)) << answers.size();
        EXPECT_TRUE(menu->isVisible()) << "back to the menu";
        // One answer means that the run stopped before any printing; two mean that one full copy
        // came out first.
        if (answers.size() == 1) {
            EXPECT_TRUE(printer.printed.isEmpty());
            EXPECT_FALSE(journal().contains("Reconciliation Express Printing Proceeding"));
        } else {
            EXPECT_EQ(printedTitles(), (QStringList { MachineTotalsTitle, TransactionDetailsTitle, RetainedSummaryTitle,
                                                      UnsentTitle, HardwareFailureTitle }))
                << "no reconcile totals";
        }
    }
}

TEST_F(ViewerFunctionsTest, AReportThatFailsInsideExpressIsNotPrinted)
{
    kioskDay();
    // The unsent deposit's cheque has lost its sequence number.
    exec(QStringLiteral("UPDATE TRANS_DET SET SEQ_NO = NULL WHERE SEQ_NO = 42"));
    // One copy is enough here: Cancel at the second box ends the run before the totals.
    prompter.answers << Prompter::Ok << Prompter::Cancel;
    mainMenu *menu = open();
    menu->openFunction(QStringLiteral("06"));
    QPointer<reportView> viewer = menu->viewer();
    EXPECT_TRUE(waitUntil([&viewer] { return closed(viewer); }, 10000));
    // The failed report drops out of the copy and the one after it still prints, so a single
    // failure does not stop the run.
    EXPECT_EQ(printedTitles(),
              (QStringList { MachineTotalsTitle, TransactionDetailsTitle, RetainedSummaryTitle, HardwareFailureTitle }));
    EXPECT_TRUE(log.contains(QStringLiteral("Display Unsent Cheque\r\nError Description: Invalid use of Null")));
    EXPECT_TRUE(log.contains(QStringLiteral("S13 Display Unsent Cheque Details could not be built and is not printed")));
    // The journal names just the reports that were built; the failure is found in the log instead.
    EXPECT_FALSE(journal().contains("MIV 0001 Display Unsent Cheque Details"));
    EXPECT_TRUE(journal().contains("MIV 0001 Display Hardware Failure Cheque Details"));
}

TEST_F(ViewerFunctionsTest, PageDownAndPageUpMoveTheReconcileTotals)
{
    mainMenu *menu = open();
    menu->CMD_RECON_TOTALS->click();
    reportView *viewer = menu->viewer();
    // The report has to be finished before its text is replaced, or it could arrive on top of the
    // lines set below.
    ASSERT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000));
    QString text;
    // The text must be longer than three pages. Otherwise the second page down would stop short at
    // the end, and one page up from there would miss onePage.
    for (int line = 0; line < 300; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    viewer->FileView->setPlainText(text);
    // Lets the pending layout work run, so that the scroll bar has its new range.
    QCoreApplication::processEvents();
    QScrollBar *bar = viewer->FileView->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    viewer->cmdDownPrev->click();
    // A page depends on the window and the font, so its size is measured here. The bar then goes
    // from 0 to one page, further down, back to one page and back to 0.
    const int onePage = bar->value();
    EXPECT_GT(onePage, 0);
    viewer->cmdDownPrev->click();
    EXPECT_GT(bar->value(), onePage);
    viewer->cmdUpNext->click();
    EXPECT_EQ(bar->value(), onePage);
    viewer->cmdUpNext->click();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ViewerFunctionsTest, ResetIsOfferedOnlyForBuiltTotals)
{
    mainMenu *menu = open();
    menu->CMD_RECON_TOTALS->click();
    reportView *viewer = menu->viewer();
    // Checked straight after the click, before the event loop has had a chance to build the
    // totals.
    EXPECT_FALSE(viewer->cmdBackup->isEnabled()) << "before the totals";
    ASSERT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000));
    EXPECT_TRUE(viewer->cmdBackup->isEnabled());
    viewer->cmdClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The newest reconcile holds no readable time: no period, no totals,
    // and no statistics record counting the whole history.
    deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000);
    exec(QStringLiteral("INSERT INTO RECONCILE_DT VALUES ('0001', '2026-03-05 08:00:00', 'unreadable', 'N')"));
    // Emptied so that the later check speaks for the second run alone.
    printer.printed.clear();
    menu->CMD_RECON_TOTALS->click();
    viewer = menu->viewer();
    // A failed build prints nothing, so the box is the sign that it has ended.
    ASSERT_TRUE(waitUntil([this] { return !prompter.boxes.isEmpty(); }, 5000));
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Report Not Built"));
    EXPECT_TRUE(printer.printed.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Display Reconcile Totals\r\nError Description: ")));
    EXPECT_FALSE(viewer->cmdBackup->isEnabled());
    // With no period there is no record at all, as opposed to a record filled with zeros or with
    // totals since the beginning.
    EXPECT_EQ(viewer->constructCQSMessage(), std::nullopt);
}

TEST_F(ViewerFunctionsTest, AStatisticsRecordThatCannotBeBuiltIsNoLinkFailure)
{
    deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000);
    // The statistics are read with the totals, which need no cheque rows.
    exec(QStringLiteral("DROP TABLE TRANS_DET"));
    mainMenu *menu = open();
    menu->CMD_RECON_TOTALS->click();
    reportView *viewer = menu->viewer();
    ASSERT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000));
    // Queued before Reset is clicked, because that click does not return while the dialog is open.
    // The timer fires inside the dialog's own event loop and chooses the normal reconciliation.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<dlgReconcile *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->cmdNormalRecon->click();
    });
    viewer->cmdBackup->click();

    EXPECT_TRUE(titled(QStringLiteral("Reconcile Failed")));
    // A record that could not be built and an upload that failed have separate journal lines, so
    // that a data error does not send the operator looking for a line fault.
    EXPECT_TRUE(journal().contains("TERMINAL STATISTIC RECORD NOT BUILT\r\n"));
    EXPECT_FALSE(journal().contains("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL"));
    EXPECT_FALSE(viewer->FileView->toPlainText().contains(QStringLiteral("Communication Link Failure")));
    // This is the one time present before Reset; the failure came early enough to leave it as it
    // was.
    EXPECT_EQ(reconcileRows(), QStringLiteral("2026-03-04 18:00:00")) << "nothing reset";
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isEnabled());
}

TEST_F(ViewerFunctionsTest, ExitWarnsWhenTheFailureCheckCannotBeMade)
{
    // Takes away the table that the failure check reads, so the check ends in an error and not in
    // an answer of yes or no.
    exec(QStringLiteral("DROP TABLE EVENT_LOG"));
    mainMenu *menu = open();
    EXPECT_EQ(menu->isReconcileReq(), mainMenu::ReconcileCheckFailed);
    // No keeps the operator in the menu, so the host must not have been called at all.
    prompter.answers << Prompter::No;
    menu->CMD_EXIT->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    // It says the check failed, not that failures were found.
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Reconcile Check Failed"));
    EXPECT_EQ(prompter.boxes.at(0).text,
              QStringLiteral("The check for hardware failures since the last reconciliation could not be made. "
                             "It is recommended to perform the reconciliation.\r\n"
                             "Are you sure to EXIT without normal reconciliation?\r\n"
                             "Press YES to EXIT\r\n"
                             "Press NO to return, Please perform the reconciliation afterwards."));
    EXPECT_TRUE(host.calls.isEmpty()) << "the engine is not restarted unwarned";

    // An unreadable last reconcile time also has to count as a failed check, not as a finding that
    // no reconciliation is needed.
    exec(QStringLiteral("INSERT INTO RECONCILE_DT VALUES ('0001', '2026-03-05 08:00:00', 'unreadable', 'N')"));
    EXPECT_EQ(menu->isReconcileReq(), mainMenu::ReconcileCheckFailed);
}

} // namespace
