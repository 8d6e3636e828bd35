/*
 * Drives Reset on the reconcile totals from end to end: the report menu opens the viewer, its
 * print is awaited, the question is answered, and the agent sends an ACQS message to the simulated
 * host. The tests then compare what the host received with the rows of RECONCILE_DT, the CHQBIN
 * counters, the named value strChqLstTrx and the batch file under TempRecon. The fixture seeds all
 * of these first, with the clock at 14:03:09 until a test advances it. Printed reports and message
 * boxes pile up in fakes, so a test that opens the totals more than once clears them between
 * rounds.
 */
#include "FakeSupervisorHost.h"
#include "tests/kiosk/reports/ReportsSite.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/supervisor/dlgReconcile.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/WaitUntil.h"
#include "sim/hosts/TeskSim.h"
#include "tools/certs/TestCertificates.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The end-of-day reconciliation from the reconcile totals, with the real
// agent and link against the simulated card host.
class ReconciliationTest : public ReportsSite
{
protected:
    // Builds the certificates, then the host, and only then the agent, which needs the certificate
    // folder and the port the host was given. A failed ASSERT here makes GoogleTest skip the test
    // body but still run TearDown, which therefore has to cope with a half-built fixture.
    void SetUp() override
    {
        ReportsSite::SetUp();
        ASSERT_TRUE(certs.isValid());
        QString error;
        ASSERT_TRUE(TestCertificates::create(certs.path(), &error)) << error.toStdString();
        // The variable is process-wide, so it is set before the agent starts and removed again in
        // TearDown, before the temporary folder disappears with the fixture.
        qputenv("ZARN_CERT_DIR", QFile::encodeName(certs.path()));
        // Port 0 asks for whatever port is free; tesk.port() then supplies the real number for the
        // ini value, so runs side by side do not collide.
        ASSERT_TRUE(tesk.start(certs.path(), 0, &error)) << error.toStdString();
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("PortNo"), QString::number(tesk.port()));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("ObjectUrl"), QStringLiteral("/tesk"));
        // The program version goes into the head of the request: with 100 here and machine 0001
        // the message starts with ACQS0001100.
        SP.intProgramVer = 100;
        KioskStatus::instance().flags.HostOnline = true;

        frmAgent::TeskTimings fast;
        fast.idleMs = 10;
        fast.afterReplyMs = 10;
        fast.parkedMs = 50;
        fast.clientTickMs = 10;
        fast.replyTimeoutMs = 1500;
        agent = std::make_unique<frmAgent>();
        // The timings are in milliseconds and are handed over before init(). The reply timeout of
        // 1500 keeps the tests without an answer short.
        agent->setTeskTimings(fast);
        agent->init();
        ASSERT_TRUE(agent->mTesk());
        host.agentObject = agent.get();

        // The open period starts at 18:00 the day before. Deposit 1 falls into it with two cheques
        // and 125000 in hundredths of a baht, which is THB1250.00, and closes at 09:16:35.
        reconciled(QStringLiteral("2026-03-04 18:00:00"));
        deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000, "AB", "0001", "2026-03-05 09:16:35");
        // There is no WHERE, so every bin row gets 7 cheques and a full flag. With five rows
        // chequesInBins() gives 5 * 7 + 5 = 40, the figure expected whenever a reset wrote
        // nothing.
        exec(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = 7, BIN_FULL = 1"));
        // Must differ from 0, because 0 is what a reset writes and the tests tell the two states
        // apart by it.
        SetNVR(QStringLiteral("strChqLstTrx"), QStringLiteral("5"));
        // A day's cheque-mark files waiting for the archive.
        QDir().mkpath(site.path() + QStringLiteral("TempRecon/20260305"));
        QFile mark(site.path() + QStringLiteral("TempRecon/20260305/batch.xml"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("<batch/>");
    }
    void TearDown() override
    {
        // Windows opened with host can reach the agent through it, so they go before the agent is
        // destroyed. The simulated host stops after that, when no client is left to talk to it.
        if (mainMenu::current())
            delete mainMenu::current();
        agent.reset();
        tesk.stop();
        qunsetenv("ZARN_CERT_DIR");
        ReportsSite::TearDown();
    }

    // Opens the reconcile totals and waits for their print.
    reportView *openReconcileTotals()
    {
        // The click returns before the report is printed, so the print is awaited for up to five
        // seconds. The wait ends at once if printer.printed still holds an earlier report, which
        // is why a second call needs the list cleared first. EXPECT is used because ASSERT cannot
        // leave a function that returns a value.
        mainMenu *menu = mainMenu::showForSupervisor(host);
        menu->CMD_RECON_TOTALS->click();
        reportView *viewer = menu->viewer();
        EXPECT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000));
        // Ten seconds is well above the agent's reply timeout of 1500 ms, which leaves the agent
        // room to try again and give up by itself before the viewer's own limit is reached.
        viewer->setReplyWaitLimitMs(10000);
        return viewer;
    }
    // Presses Reset and answers the reconcile question with the button.
    void pressReset(reportView *viewer, bool yes)
    {
        // The timer is queued before the click because the question is modal: the click runs a
        // nested event loop and returns only after the question is answered. The lambda fires
        // inside that loop and finds the dialog as the active modal widget. Its ASSERT leaves only
        // the lambda, not the calling test.
        QTimer::singleShot(0, [yes] {
            auto *dialog = qobject_cast<dlgReconcile *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog) << "no reconcile question";
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Reconcile Method"));
            (yes ? dialog->cmdNormalRecon : dialog->cmdCancelRecon)->click();
        });
        // When this returns the outcome is settled, upload and database included, so the callers
        // check results without waiting.
        viewer->cmdBackup->click();
    }
    static bool closed(const QPointer<reportView> &viewer)
    {
        // A widget given to deleteLater() is destroyed only when its DeferredDelete event is
        // delivered, which would otherwise wait for the event loop. Sending these events by hand
        // turns the QPointer null if the viewer was closed for good; a viewer that is still open
        // is untouched and the result is false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return viewer.isNull();
    }
    int statisticRequests() const
    {
        // Counts what reached the host, not what the kiosk meant to send, so a repeated send by
        // the client counts again.
        int count = 0;
        for (const QByteArray &message : tesk.messages())
            count += message.startsWith("ACQS") ? 1 : 0;
        return count;
    }
    bool titled(const QString &title) const
    {
        // Searches every box since the list was last cleared, so a title from an earlier press
        // still matches.
        for (const Prompter::Box &box : prompter.boxes) {
            if (box.title == title)
                return true;
        }
        return false;
    }
    QString reconcileRows() const
    {
        // Gives one entry per period start, oldest first, joined by a bar. One entry means no
        // reset was written, two mean exactly one was.
        const Recordset rs = gSettings.DBConn->query(
            QStringLiteral("SELECT MACH_ID || ' ' || CONCILE_TM || ' ' || CUTOFF FROM RECONCILE_DT ORDER BY CONCILE_TM"));
        QStringList rows;
        for (const QVariantList &row : rs.rows())
            rows << row.at(0).toString();
        return rows.join(QLatin1Char('|'));
    }
    // Counts and full flags go into one sum, so a reset that cleared only one of the two would not
    // give 0.
    qint64 chequesInBins() { return scalar(QStringLiteral("SELECT SUM(CHQ_NO) + SUM(BIN_FULL) FROM CHQBIN")).toLongLong(); }

    QTemporaryDir certs;
    TeskSim tesk;
    std::unique_ptr<frmAgent> agent;
    FakeSupervisorHost host;
    FakeReportPrinter printer;
};

TEST_F(ReconciliationTest, AcceptedUploadResetsTheTotals)
{
    reportView *viewer = openReconcileTotals();
    // Taken while the viewer is alive: a successful reset deletes it, and the plain pointer must
    // not be used after that.
    QPointer<reportView> watched(viewer);
    EXPECT_EQ(viewer->cmdBackup->text(), QStringLiteral("Reset"));
    EXPECT_TRUE(viewer->cmdBackup->isVisible());
    // The minute between print and Reset shows which time counts where: the journal line says
    // 14:04, while the new period still starts at 14:03:08.
    clock.advanceSecs(60);
    pressReset(viewer, true);

    const QByteArrayList received = tesk.messages();
    ASSERT_EQ(received.size(), 1);
    const QByteArray request = received.at(0);
    EXPECT_TRUE(request.startsWith("ACQS0001100"));
    // 23 bytes of head and 110 of record leave 18 for the fill, 151 in all. The record is cut out
    // from offset 23, and the offsets below count from 0 within it.
    EXPECT_EQ(request.size(), 151) << "head, record and the request's own fill";
    const QByteArray statistics = request.mid(23, 110);
    EXPECT_TRUE(statistics.startsWith("05Mar2600")) << statistics.constData();
    EXPECT_EQ(statistics.mid(69, 18), QByteArray("000000000000000000")) << "no single deposit";
    // Two cheques make deposit 1 a bulk deposit, so its count and amount sit at 87 and 95 while
    // the single-deposit fields from 69 stay zero.
    EXPECT_EQ(statistics.mid(87, 3), QByteArray("001")) << "one bulk deposit";
    EXPECT_EQ(statistics.mid(95, 11), QByteArray("00000125000"));
    EXPECT_EQ(statistics.mid(106, 4), QByteArray("0950"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("checkPassCutOff")));

    // The next period starts where the printed and uploaded figures ended:
    // the second before the print.
    EXPECT_EQ(
        reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N|0001 2026-03-05 14:03:08 N"));
    EXPECT_EQ(chequesInBins(), 0);
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QStringLiteral("0"));
    EXPECT_TRUE(titled(QStringLiteral("Reset Successful")));
    EXPECT_TRUE(journal().contains("05Mar2026 14:04 MIV 0001 Reconcile Date has been reset successfully."));
    EXPECT_FALSE(journal().contains("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL"));
    // The cheque-mark files went to the archive folder.
    EXPECT_TRUE(QFile::exists(site.path() + QStringLiteral("VellChequeMark/20260305/batch.xml")));
    // The dated folder itself has to go as well, not just the file in it.
    EXPECT_FALSE(QDir(site.path() + QStringLiteral("TempRecon/20260305")).exists());
    EXPECT_TRUE(closed(watched)) << "the viewer closes";
    EXPECT_TRUE(mainMenu::current()->isVisible());
}

TEST_F(ReconciliationTest, SilentHostKeepsTheTotals)
{
    TeskScenario scenario;
    // The host still receives the request and lists it, but gives no answer. That separates this
    // case from a host that is not asked at all.
    scenario.setReplies(QStringLiteral("ACQS"), { HostReplyStep::failing(HostFault::Drop) });
    tesk.setScenario(scenario);
    reportView *viewer = openReconcileTotals();
    // Kept before Reset, because the viewer's text afterwards has to hold a heading, these same
    // totals and the failure notice.
    const QString totals = viewer->ReconcileTotalsText;
    pressReset(viewer, true);

    EXPECT_GE(statisticRequests(), 1) << "the client may try again";
    EXPECT_TRUE(agent->TeskFailed);
    EXPECT_EQ(reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N")) << "no new period";
    EXPECT_EQ(chequesInBins(), 5 * 7 + 5);
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QStringLiteral("5"));
    EXPECT_FALSE(titled(QStringLiteral("Reset Successful")));
    // One journal entry, however often the client tried.
    EXPECT_EQ(journal().count("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL\r\n\r\n"), 1);
    const QString shown = viewer->FileView->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("MIV & TESK Reconcile Totals 0001\n")));
    // The report text uses CRLF while toPlainText() returns plain line feeds. replace() changes
    // the string it is called on, so a copy of the const text is converted.
    EXPECT_TRUE(shown.contains(QString(totals).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    EXPECT_TRUE(shown.contains(QStringLiteral("Communication Link Failure")));
    EXPECT_TRUE(viewer->isVisible()) << "the viewer stays open";
    EXPECT_TRUE(viewer->isEnabled());
    EXPECT_TRUE(QFile::exists(site.path() + QStringLiteral("TempRecon/20260305/batch.xml"))) << "files untouched";
}

TEST_F(ReconciliationTest, AHostMarkedFailedIsNotAsked)
{
    // The flag alone decides here: the simulated host is up and would answer, yet no message
    // reaches it, and the viewer shows the same notice as for a silent host.
    agent->TeskFailed = true;
    reportView *viewer = openReconcileTotals();
    pressReset(viewer, true);
    EXPECT_TRUE(tesk.messages().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("comm link fail at cmdbackup_click")));
    EXPECT_TRUE(viewer->FileView->toPlainText().contains(QStringLiteral("Communication Link Failure")));
    EXPECT_EQ(reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N"));
    EXPECT_FALSE(titled(QStringLiteral("Reset Successful")));
}

TEST_F(ReconciliationTest, CancelChangesNothing)
{
    reportView *viewer = openReconcileTotals();
    QPointer<reportView> watched(viewer);
    // Unlike a failed upload, a cancelled Reset closes the viewer. The clock has not been
    // advanced, hence 14:03 in the journal line.
    pressReset(viewer, false);
    EXPECT_TRUE(tesk.messages().isEmpty());
    EXPECT_TRUE(titled(QStringLiteral("Abort Reset")));
    EXPECT_TRUE(journal().contains("05Mar2026 14:03 MIV 0001 Resetting Reconcile Date is aborted."));
    EXPECT_EQ(reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N"));
    EXPECT_EQ(chequesInBins(), 5 * 7 + 5);
    EXPECT_TRUE(closed(watched));
}

TEST_F(ReconciliationTest, AServerFolderFailureCountsAsNoAnswer)
{
    reportView *viewer = openReconcileTotals();
    // The handler is called directly, with no Reset and no upload before it. Although the first
    // argument is true, the code 0008 makes the viewer treat the answer as none, so cqsReplied()
    // stays false and the failure is journalled as for a silent host.
    viewer->fAgent_CQSready(true, QStringLiteral("0008"));
    EXPECT_FALSE(viewer->cqsReplied());
    EXPECT_TRUE(journal().contains("Deletion of VellChequeMarkPath failed.\r\n"));
    EXPECT_TRUE(journal().contains("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL"));
    EXPECT_TRUE(viewer->FileView->toPlainText().contains(QStringLiteral("Communication Link Failure")));
}

// The files move after the reset is written: a copy that fails leaves the
// viewer open, and Reset then moves them alone, with no second upload and no
// second period.
TEST_F(ReconciliationTest, AFailedCopyIsTriedAgainAloneAfterTheReset)
{
    // The archive folder is a file: it can be neither cleared nor filled.
    const QString chequeMark = site.path() + QStringLiteral("BlockedMark");
    QFile blocker(chequeMark);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The changed ini value reaches gSettings only through the assignment below, and that has to
    // happen before the viewer opens.
    site.setIni(QStringLiteral("PATH"), QStringLiteral("VellChequeMark"), chequeMark + QStringLiteral("\\"));
    gSettings.site() = site.layout();
    reportView *viewer = openReconcileTotals();
    QPointer<reportView> watched(viewer);
    pressReset(viewer, true);
    EXPECT_TRUE(titled(QStringLiteral("Copy Failed")));
    // The boxes are not cleared between the two presses, so this check is what proves that the
    // same title further down comes from the second one.
    EXPECT_FALSE(titled(QStringLiteral("Reset Successful")));
    EXPECT_EQ(
        reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N|0001 2026-03-05 14:03:08 N"));
    EXPECT_FALSE(viewer->folders.blnChqMarkCopied);
    EXPECT_TRUE(QFile::exists(site.path() + QStringLiteral("TempRecon/20260305/batch.xml")));
    EXPECT_TRUE(viewer->isVisible());

    // Removing the file frees its name for a real folder, so the second press can create 20260305
    // under it.
    ASSERT_TRUE(QFile::remove(chequeMark));
    pressReset(viewer, true);
    EXPECT_EQ(statisticRequests(), 1);
    EXPECT_EQ(
        reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N|0001 2026-03-05 14:03:08 N"));
    EXPECT_TRUE(titled(QStringLiteral("Reset Successful")));
    EXPECT_TRUE(QFile::exists(chequeMark + QStringLiteral("/20260305/batch.xml")));
    EXPECT_TRUE(closed(watched));
}

// The supervisor prints the totals at 14:03:09 and presses Reset a minute
// later; a deposit closed in between is on neither the printed totals nor
// the uploaded figures, so it opens the next period.
TEST_F(ReconciliationTest, ResetUploadsAndClosesExactlyThePrintedPeriod)
{
    reportView *viewer = openReconcileTotals();
    QPointer<reportView> watched(viewer);
    ASSERT_TRUE(viewer->ReconcileTotalsText.contains(QStringLiteral("Total No. of Transaction: 01\r\n")));
    // Deposit 2 has one cheque, so it would show in the single-deposit fields at 69 if it were
    // uploaded. It closes at 14:03:55, after the printed period's end at 14:03:08 but before the
    // Reset at 14:04:09; a period cut at the time of Reset would swallow it without its ever being
    // printed.
    deposit(2, "2026-03-05 14:03:40", 2, "123456789012", 1, 70000, QString(), "0001", "2026-03-05 14:03:55");
    clock.advanceSecs(60);
    pressReset(viewer, true);

    const QByteArrayList received = tesk.messages();
    ASSERT_EQ(received.size(), 1);
    const QByteArray statistics = received.at(0).mid(23, 110);
    EXPECT_EQ(statistics.mid(48, 3), QByteArray("001")) << "deposits with cheques: the printed one";
    EXPECT_EQ(statistics.mid(69, 14), QByteArray("00000000000000")) << "no single deposit";
    EXPECT_EQ(statistics.mid(87, 3), QByteArray("001")) << "the printed bulk deposit";
    EXPECT_EQ(
        reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N|0001 2026-03-05 14:03:08 N"));
    EXPECT_TRUE(titled(QStringLiteral("Reset Successful")));

    // The next totals start with the deposit the last ones did not show.
    ASSERT_TRUE(closed(watched));
    prompter.boxes.clear();
    printer.printed.clear();
    reportView *next = openReconcileTotals();
    // Again one transaction, but a different one: the amount of 70000, shown as THB700.00,
    // identifies deposit 2.
    EXPECT_TRUE(next->ReconcileTotalsText.contains(QStringLiteral("Total No. of Transaction: 01\r\n")));
    EXPECT_TRUE(next->ReconcileTotalsText.contains(QStringLiteral("Total TXN Amt           : THB700.00\r\n")))
        << next->ReconcileTotalsText.toStdString();
}

// Resetting is one change: with the pockets' counters not writable, the
// new period, the emptied pockets and the named value are all left unwritten.
TEST_F(ReconciliationTest, AResetThatCannotBeWrittenWholeChangesNothing)
{
    // Created after SetUp, whose own update of CHQBIN it would have stopped. In SQLite
    // RAISE(ABORT) undoes just the failing statement; earlier writes in the same transaction stay
    // until a rollback. The unchanged period rows and named value below therefore show that
    // nothing of the reset was kept.
    exec(QStringLiteral("CREATE TRIGGER CHQBIN_BROKEN BEFORE UPDATE ON CHQBIN "
                        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    reportView *viewer = openReconcileTotals();
    QPointer<reportView> watched(viewer);
    pressReset(viewer, true);

    EXPECT_EQ(statisticRequests(), 1) << "the host took the figures";
    EXPECT_EQ(reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N")) << "no new period";
    EXPECT_EQ(chequesInBins(), 5 * 7 + 5) << "the pockets still hold their 40 cheques";
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QStringLiteral("5"));
    EXPECT_FALSE(titled(QStringLiteral("Reset Successful")));
    EXPECT_FALSE(journal().contains("Reconcile Date has been reset successfully."));
    ASSERT_TRUE(titled(QStringLiteral("Reset Failed")));
    EXPECT_EQ(prompter.boxes.last().text,
              QStringLiteral("Reconcile Date has not been reset: nothing of it was written.\r\n"
                             "Please try again, or consult with the system administrator."));
    EXPECT_TRUE(journal().contains("05Mar2026 14:03 MIV 0001 Reconcile Date has not been reset.\r\n"));
    EXPECT_TRUE(viewer->isVisible()) << "the viewer stays open for another try";
    EXPECT_TRUE(viewer->isEnabled());
}

// One deposit under way when the totals are printed and closed before Reset,
// one closed after the print in the printed second: each is on exactly one
// printed reconcile totals and in exactly one upload, with the same figures.
TEST_F(ReconciliationTest, EveryDepositIsOnOnePrintedTotalsAndInOneUpload)
{
    // Under way at the print: no number and no cheques yet.
    deposit(2, "2026-03-05 14:02:00", 0, "123456789012", 0, 0);
    // Copies of one round's results, needed because the viewer that holds the totals is deleted by
    // its own successful reset, before the comparison at the end.
    struct Reconciled
    {
        QString totals;
        ReconcileTotals figures;
        QByteArray uploaded;
    };
    QList<Reconciled> reconciliations;
    // Round 0 reports deposit 1. Round 1 prints at 14:04:09 for the time up to 14:04:08 and finds
    // deposits 3 and 2, closed at 14:03:09 and 14:03:40: 30000 + 20000 = 50000. Round 2 finds
    // nothing, as no further deposit is added.
    for (int i = 0; i < 3; ++i) {
        prompter.boxes.clear();
        printer.printed.clear();
        reportView *viewer = openReconcileTotals();
        QPointer<reportView> watched(viewer);
        if (i == 0) {
            // Deposit 3 closes in the very second of the print but is recorded after it. The
            // printed period ends a second earlier, at 14:03:08, so the deposit falls into the
            // next one. If the period ended at 14:03:09, it would be closed off without being on
            // any report.
            deposit(3, "2026-03-05 14:02:30", 3, "123456789012", 1, 30000, QString(), "0001",
                "2026-03-05 14:03:09");
            // Completes deposit 2, which had number 0 at the print. It started at 14:02:00, inside
            // the printed period, but its closing time of 14:03:40 decides, so it belongs to round
            // 1.
            exec(QStringLiteral("UPDATE TRANS_HEAD SET TRANS_NO = 2, TTL_CHQ = 1, TTL_AMT = 20000, "
                                "END_TM = '2026-03-05 14:03:40' WHERE HEAD_ID = 2"));
            clock.advanceSecs(60);
        }
        Reconciled current { viewer->ReconcileTotalsText, viewer->reconcileTotals, QByteArray() };
        // The host's list grows over all rounds, so the check is for one message more than before,
        // and the last one is this round's.
        const int sent = statisticRequests();
        pressReset(viewer, true);
        ASSERT_EQ(statisticRequests(), sent + 1);
        ASSERT_TRUE(titled(QStringLiteral("Reset Successful")));
        ASSERT_TRUE(closed(watched));
        current.uploaded = tesk.messages().last().mid(23, 110);
        reconciliations.append(current);
    }

    const auto printed = [&](int i) { return reconciliations.at(i).figures; };
    EXPECT_EQ(printed(0).transactions, 1) << "the deposit closed before the print";
    EXPECT_EQ(printed(1).transactions, 2) << "the two closed after it";
    EXPECT_EQ(printed(1).amount, 50000);
    EXPECT_EQ(printed(2).transactions, 0) << "none of them twice";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QByteArray &uploaded = reconciliations.at(i).uploaded;
        // Positions here count from 1, so field(49, 3) reads the same bytes as mid(48, 3) in the
        // tests above.
        const auto field = [&uploaded](int position, int width) {
            return uploaded.mid(position - 1, width).toLongLong();
        };
        EXPECT_EQ(field(49, 3), printed(i).transactions) << "deposits with cheques";
        // A deposit is counted either as single or as bulk, so the two counts must add up to the
        // printed number; round 0 gives 0 + 1 = 1.
        EXPECT_EQ(field(70, 3) + field(88, 3), printed(i).transactions)
            << "single and bulk deposits";
        EXPECT_EQ(field(73, 11) + field(96, 11), printed(i).amount) << "their amounts";
    }
    EXPECT_TRUE(reconciliations.at(1).totals.contains(
        QStringLiteral("Total TXN Amt           : THB500.00\r\n")));
}

// The reset is written before the cheque-mark files move: one that cannot be
// written leaves them where they were, and the next Reset writes it and moves
// them without sending the figures the host already took a second time.
TEST_F(ReconciliationTest, AResetNotWrittenMovesNoFilesAndARetrySendsTheFiguresOnce)
{
    exec(QStringLiteral("CREATE TRIGGER CHQBIN_BROKEN BEFORE UPDATE ON CHQBIN "
                        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    reportView *viewer = openReconcileTotals();
    QPointer<reportView> watched(viewer);
    pressReset(viewer, true);
    ASSERT_TRUE(titled(QStringLiteral("Reset Failed")));
    EXPECT_TRUE(QFile::exists(site.path() + QStringLiteral("TempRecon/20260305/batch.xml")));
    EXPECT_FALSE(QDir(site.path() + QStringLiteral("VellChequeMark/20260305")).exists());

    // With the trigger gone the same open viewer can write the reset. It has to remember that the
    // host already took the figures, or a second ACQS message would arrive.
    exec(QStringLiteral("DROP TRIGGER CHQBIN_BROKEN"));
    prompter.boxes.clear();
    pressReset(viewer, true);
    EXPECT_EQ(statisticRequests(), 1);
    EXPECT_EQ(
        reconcileRows(), QStringLiteral("0001 2026-03-04 18:00:00 N|0001 2026-03-05 14:03:08 N"));
    EXPECT_EQ(chequesInBins(), 0);
    EXPECT_TRUE(titled(QStringLiteral("Reset Successful")));
    EXPECT_TRUE(QFile::exists(site.path() + QStringLiteral("VellChequeMark/20260305/batch.xml")));
    EXPECT_FALSE(QDir(site.path() + QStringLiteral("TempRecon/20260305")).exists());
    EXPECT_TRUE(closed(watched));
}

} // namespace
