#include "E2eFixture.h"

#include "kiosk/foundation/TextFunctions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The accepted deposit of the three-cheque test (two cheques kept, 1,000.00
// after the correction); at the next welcome screen the supervisor's card
// goes into the slot.
const QByteArray depositThenSupervisorCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" }, { "touch": "supervisor-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Confirm", "args": "ADD_REF_PROMPT_STA" } ],
  "K02":  [ { "set": { "RefNoFieldvar": "INVOICE 2291" }, "command": "Confirm", "args": "ENTERREF_STA" } ],
  "A11":  [ { "command": "Cancel", "args": "RETRY_PROMPT_STA" } ],
  "K03":  [ { "set": { "AdjAmtvar": "1000.00" }, "command": "Confirm", "args": "REENTERAMT_STA" } ],
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

// The reconcile totals, Reset, "Yes", and out of the menu.
const QByteArray reconcilingSupervisor = R"([
  { "window": "mainMenu",     "press": "07 - Reconcile Totals" },
  { "window": "reportView",   "press": "Reset" },
  { "window": "dlgReconcile", "press": "Yes" },
  { "window": "mainMenu",     "press": "00 - Exit" }
])";

// The same, but the reconciliation fails: the viewer stays open and is closed.
const QByteArray failedReconcileSupervisor = R"([
  { "window": "mainMenu",     "press": "07 - Reconcile Totals" },
  { "window": "reportView",   "press": "Reset" },
  { "window": "dlgReconcile", "press": "Yes" },
  { "window": "reportView",   "press": "Close" },
  { "window": "mainMenu",     "press": "00 - Exit" }
])";

// The customer's card, then the supervisor's, each inserted when its holder
// touches the slot and taken back after the reader hands it out.
QByteArray customerThenSupervisorCards()
{
    return QByteArrayLiteral("tracks ") + KioskRig::CustomerTracks
        + QByteArrayLiteral("\n"
                            "power-on none\n"
                            "wait-for-file card-at-slot\n"
                            "insert\n"
                            "wait-for eject\n"
                            "wait 200\n"
                            "take\n"
                            "tracks ")
        + KioskRig::SupervisorTracks
        + QByteArrayLiteral("\n"
                            "wait-for-file supervisor-at-slot\n"
                            "insert\n"
                            "wait-for eject\n"
                            "wait 200\n"
                            "take\n");
}

} // namespace

// A customer's deposit, then a supervisor at the report menu.
class SupervisorVisitTest : public E2eTest
{
protected:
    void startDepositThenSupervisor(const TeskScenario &tesk, const QByteArray &supervisor)
    {
        QString error;
        ASSERT_TRUE(rig->startHosts(tesk, {}, &error)) << error.toStdString();
        ASSERT_TRUE(
            rig->startScanner(scannerScenario({ { OtherBankCheque, UnreadableCheque, OwnBankCheque } }), &error))
            << error.toStdString();
        ASSERT_TRUE(rig->startCardReader(customerThenSupervisorCards(), &error)) << error.toStdString();
        ASSERT_TRUE(rig->startPrinter(readyPrinterScenario(), &error)) << error.toStdString();
        ASSERT_TRUE(rig->setSupervisorScenario(supervisor, &error)) << error.toStdString();
        ASSERT_TRUE(rig->startKiosk(depositThenSupervisorCustomer, &error)) << error.toStdString();
    }

    // Until the supervisor has pressed every button and the kiosk shows its
    // welcome screen again, the third time.
    void waitForTheSupervisorToLeave(const QStringList &presses)
    {
        ASSERT_TRUE(waitForClosedDeposits(1));
        ASSERT_TRUE(rig->waitUntil(
            [&] { return rig->supervisorPresses().size() >= presses.size() || !rig->kioskRunning(); },
            DepositLimitMs))
            << "the supervisor cannot press what the scenario says";
        EXPECT_EQ(rig->supervisorPresses(), presses);
        ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 3)) << "the kiosk does not come back to its welcome screen";
        EXPECT_EQ(rig->screensShown().last(), QStringLiteral("A01A"));
    }

    // The engine stopped for the menu once the uploader had stopped, the
    // reconcile totals were printed meanwhile, and the engine started again
    // after the menu: the restart reported to Tesk, the parameters asked for
    // again, a new uploader. Gives the statistics request Tesk received.
    QByteArray expectEngineStoppedForTheMenuAndRestarted()
    {
        const QString log = QString::fromUtf8(fileBytes(rig->kioskLog()));
        const qsizetype inserted = log.indexOf(QStringLiteral("Supervisor Card inserted."));
        EXPECT_GE(inserted, 0);
        const qsizetype uploaderStopped = log.indexOf(QStringLiteral("Jox Message reply: 907"), inserted);
        const qsizetype engineStopped = log.indexOf(QStringLiteral("Shutting down.."), inserted);
        const qsizetype reportPrinted = log.indexOf(QStringLiteral("output.txt is successfully printed"), inserted);
        EXPECT_GT(uploaderStopped, inserted) << "the uploader is not stopped for the supervisor";
        EXPECT_GT(engineStopped, uploaderStopped);
        EXPECT_GT(reportPrinted, engineStopped);

        QByteArrayList teskTypes;
        for (const QByteArray &message : rig->tesk().messages())
            teskTypes.append(message.left(4));
        const qsizetype statistics = teskTypes.indexOf("ACQS");
        EXPECT_EQ(teskTypes.count("ACQS"), 1) << teskTypes.join(' ').toStdString();
        const QByteArrayList afterReconcile = teskTypes.mid(statistics + 1);
        EXPECT_TRUE(afterReconcile.contains("AOEX")) << teskTypes.join(' ').toStdString();
        EXPECT_TRUE(afterReconcile.contains("ARAD")) << teskTypes.join(' ').toStdString();
        EXPECT_TRUE(rig->waitUntil([&] { return rig->uploaderPid() != 0; }, StartUpLimitMs))
            << "the uploader is not started again";
        for (const char *code : { "2038", "2039" })
            EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = ?"),
                                 { QLatin1String(code) })
                          .toInt(),
                      1)
                << code;
        EXPECT_TRUE(rig->journal().contains(QStringLiteral("ENTER SUPV. FUNCTION - **********")));
        EXPECT_FALSE(rig->journal().contains(QStringLiteral("5804612912"))) << "the supervisor card's track";
        return statistics < 0 ? QByteArray() : rig->tesk().messages().at(statistics);
    }

    QString report() const { return QString::fromUtf8(fileBytes(rig->site() + QStringLiteral("Reports/output.txt"))); }
};

TEST_F(SupervisorVisitTest, SupervisorReconcilesTheDaysDepositAndTheKioskReturnsToService)
{
    startDepositThenSupervisor({}, reconcilingSupervisor);
    waitForTheSupervisorToLeave({ "mainMenu: 07 - Reconcile Totals", "reportView: Reset", "dlgReconcile: Yes",
                                  "mainMenu: 00 - Exit" });
    const QByteArray request = expectEngineStoppedForTheMenuAndRestarted();

    // The terminal statistics record went to Tesk after the 23-character
    // head: the deposit counted with its cheques, its reference, the
    // returned cheque and its 1,000.00 as one bulk deposit of two cheques.
    ASSERT_GE(request.size(), 23 + 110) << request.toStdString();
    const QByteArray record = request.mid(23, 110);
    EXPECT_EQ(record.left(7), QDate::currentDate().toString(QStringLiteral("ddMMMyy")).toLatin1()) << record.toStdString();
    EXPECT_EQ(record.mid(48, 6), "001001") << record.toStdString();              // deposits, with a reference
    EXPECT_EQ(record.mid(59, 5), "00001") << record.toStdString();               // rejected cheques
    EXPECT_EQ(record.mid(69, 3), "000") << record.toStdString();                 // single deposits
    EXPECT_EQ(record.mid(87, 19), "00100002" "00000100000") << record.toStdString(); // bulk: 1 deposit, 2 cheques, amount

    // The reconcile totals: the report file, its printout and its journal copy.
    const QString report = this->report();
    for (const QString &line : { QStringLiteral("MIV Reconcile Totals\t0001"),
                                 QStringLiteral("Total No. of Transaction: 01"),
                                 QStringLiteral("Total No. of Account Deposit: 01"),
                                 QStringLiteral("Total No. of CHQ        : 02"),
                                 QStringLiteral("Total TXN Amt           : THB1,000.00"),
                                 QStringLiteral("Total Account Deposit Amt: THB1,000.00"),
                                 QStringLiteral("PLEASE PRESS 'RESET' TO RESET ALL TOTAL ") }) {
        EXPECT_TRUE(report.contains(line)) << line.toStdString() << "\n" << report.toStdString();
        EXPECT_TRUE(rig->journal().contains(line)) << line.toStdString();
    }
    const QStringList receipts = rig->receiptTexts();
    ASSERT_FALSE(receipts.isEmpty());
    EXPECT_TRUE(receipts.last().contains(QStringLiteral("Total TXN Amt           : THB1,000.00")))
        << receipts.last().toStdString();

    // The reset: a new reconcile period, empty pockets, the cheque marks
    // moved from the temporary folder into the cheque-mark folder.
    Recordset reconcile = rig->database().query(QStringLiteral("SELECT MACH_ID, CUTOFF FROM RECONCILE_DT"));
    ASSERT_EQ(reconcile.status(), Recordset::Status::Rows);
    EXPECT_EQ(reconcile.field(QStringLiteral("MACH_ID")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(reconcile.field(QStringLiteral("CUTOFF")).toString(), QStringLiteral("N"));
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM RECONCILE_DT")).toInt(), 1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COALESCE(SUM(CHQ_NO), -1) FROM CHQBIN")).toInt(), 0);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = 'strChqLstTrx'")).toString(),
              QStringLiteral("0"));
    const QString day = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    EXPECT_TRUE(QDir(rig->site() + QStringLiteral("TempRecon")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QDir(rig->site() + QStringLiteral("VellChequeMark/") + day).isEmpty());

    EXPECT_TRUE(rig->kioskOutput().contains(QStringLiteral("Reset Successful | Reconcile Date has been reset")));
    EXPECT_TRUE(rig->journal().contains(QStringLiteral(" MIV 0001 Reconcile Date has been reset successfully.")));
    EXPECT_FALSE(rig->journal().contains(QStringLiteral("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL")));
}

// Tesk refuses the statistics: the failure is reported on the viewer and in
// the journal, and nothing is reset, so the day can be reconciled again.
TEST_F(SupervisorVisitTest, RefusedStatisticsLeaveTheTotalsForTheNextReconciliation)
{
    TeskScenario tesk;
    tesk.setReplies(QStringLiteral("ACQS"), { HostReplyStep::withText("{TERM}{DATETIME}CQS9002") });
    startDepositThenSupervisor(tesk, failedReconcileSupervisor);
    waitForTheSupervisorToLeave({ "mainMenu: 07 - Reconcile Totals", "reportView: Reset", "dlgReconcile: Yes",
                                  "reportView: Close", "mainMenu: 00 - Exit" });
    EXPECT_FALSE(expectEngineStoppedForTheMenuAndRestarted().isEmpty()) << "no statistics reached Tesk";

    const QString journal = rig->journal();
    EXPECT_EQ(journal.count(QStringLiteral("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL")), 1);
    EXPECT_FALSE(journal.contains(QStringLiteral("Reconcile Date has been reset successfully.")));
    const QString failure = report();
    for (const QString &line : { QStringLiteral("MIV & TESK Reconcile Totals 0001"),
                                 QStringLiteral("Total TXN Amt           : THB1,000.00"),
                                 QStringLiteral("Communication Link Failure"),
                                 QStringLiteral("Please do this function later"),
                                 QStringLiteral("PLEASE PRESS 'CLOSE' TO RETURN TO MAIN MENU WITHOUT CLEARING THE "
                                                "TOTALS OR TRANSACTION DETAILS") }) {
        EXPECT_TRUE(failure.contains(line)) << line.toStdString() << "\n" << failure.toStdString();
        EXPECT_TRUE(journal.contains(line)) << line.toStdString();
    }

    // Nothing reset: no new period, the pockets still count the two
    // cheques, the cheque marks still wait in the temporary folder.
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM RECONCILE_DT")).toInt(), 0);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT SUM(CHQ_NO) FROM CHQBIN")).toInt(), 2);
    const QString day = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    EXPECT_FALSE(QDir(rig->site() + QStringLiteral("TempRecon/") + day).isEmpty());
    EXPECT_FALSE(QDir(rig->site() + QStringLiteral("VellChequeMark/") + day).exists());
    EXPECT_FALSE(rig->kioskOutput().contains(QStringLiteral("Reset Successful")));
}

// The power goes at each writing step of the reset, after the host took the
// figures: while the reset is written, the day is as it was before it, never
// half reset; once it is written, it is whole. The cheque-mark files move
// only after it, so in both they still wait in the temporary folder for the
// archive, none lost.
class SupervisorPowerCutTest : public SupervisorVisitTest,
                               public ::testing::WithParamInterface<bool>
{
};

TEST_P(SupervisorPowerCutTest, APowerCutDuringTheResetLeavesNothingHalfDone)
{
    const bool resetWritten = GetParam();
    rig->setKillPoint(resetWritten ? QStringLiteral("reconcile-reset-written")
                                   : QStringLiteral("reconcile-period-written"));
    startDepositThenSupervisor({}, reconcilingSupervisor);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs)) << "the kill point was not reached";

    QByteArrayList teskTypes;
    for (const QByteArray &message : rig->tesk().messages())
        teskTypes.append(message.left(4));
    EXPECT_EQ(teskTypes.count("ACQS"), 1) << teskTypes.join(' ').toStdString();
    EXPECT_EQ(rig->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM RECONCILE_DT")).toInt(),
        resetWritten ? 1 : 0)
        << "a new period whole, or none";
    EXPECT_EQ(
        rig->value(QStringLiteral("SELECT SUM(CHQ_NO) FROM CHQBIN")).toInt(), resetWritten ? 0 : 2)
        << "the pockets emptied with it, or still counting";
    EXPECT_EQ(
        rig->value(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = 'strChqLstTrx'"))
                .toString()
            == QLatin1String("0"),
        resetWritten);
    const QString day = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    EXPECT_FALSE(QDir(rig->site() + QStringLiteral("TempRecon/") + day).isEmpty())
        << "the cheque marks still wait";
    EXPECT_FALSE(QDir(rig->site() + QStringLiteral("VellChequeMark/") + day).exists());
    EXPECT_FALSE(rig->journal().contains(QStringLiteral("Reconcile Date has been reset successfully.")));
}

INSTANTIATE_TEST_SUITE_P(WritingSteps, SupervisorPowerCutTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &step) {
        return step.param ? std::string("ResetWritten") : std::string("ResetBeingWritten");
    });

// The supervisor looks up today's journal, finds the deposit by its account
// and prints from there: the journal of the date holds the day's journal as
// the kiosk wrote it, and the account is found as the kiosk journals it.
TEST_F(SupervisorVisitTest, SupervisorFindsTheDepositInTodaysJournal)
{
    const QDate date = QDate::currentDate();
    const QString today = date.toString(QStringLiteral("ddMMyy"));
    const QString account = QString::fromLatin1(KioskRig::CustomerAccount);
    QStringList presses { QStringLiteral("mainMenu: 06 - Display/Backup Journal") };
    for (const QString &key : today.split(QString(), Qt::SkipEmptyParts) + QStringList { "ENTER", "B" }
             + account.split(QString(), Qt::SkipEmptyParts) + QStringList { "ENTER", "Print", "Close" })
        presses << QStringLiteral("reportView: ") + key;
    presses << QStringLiteral("mainMenu: 00 - Exit");
    QByteArray scenario = "[";
    for (const QString &press : presses) {
        const QStringList step = press.split(QStringLiteral(": "));
        scenario += QStringLiteral("%1{ \"window\": \"%2\", \"press\": \"%3\" }")
                        .arg(scenario.size() > 1 ? QStringLiteral(",") : QString(), step.at(0),
                            step.at(1))
                        .toUtf8();
    }
    scenario += "]";

    // A log backup killed mid-way left its zip of a day's logs in the
    // system's temporary folder: the kiosk removes it when it starts.
    QTemporaryDir leftover(QDir::tempPath() + QStringLiteral("/zarn-log-backup-XXXXXX"));
    ASSERT_TRUE(leftover.isValid());
    leftover.setAutoRemove(false);
    QFile zip(leftover.filePath(QStringLiteral("MIV0001150105.zip")));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write("logs of a day");
    zip.close();

    startDepositThenSupervisor({}, scenario);
    waitForTheSupervisorToLeave(presses);
    EXPECT_FALSE(QFileInfo::exists(leftover.path())) << leftover.path().toStdString();
    QDir(leftover.path()).removeRecursively();

    const QString day = date.toString(QStringLiteral("dd")) + ShortMonthName(date.month())
        + date.toString(QStringLiteral("yyyy"));
    const QByteArray journalOfDate = fileBytes(
        rig->site() + QStringLiteral("Reports/Journal ") + day + QStringLiteral(".txt"));
    const QByteArray end = "******************END******************\r\n";
    ASSERT_TRUE(journalOfDate.endsWith(end)) << journalOfDate.right(200).toStdString();
    const QByteArray part
        = fileBytes(rig->site() + QStringLiteral("Logs/Jn") + today + QStringLiteral("01.log"));
    EXPECT_TRUE(part.startsWith(journalOfDate.chopped(end.size())))
        << "the day's journal as it stood";
    // A twelve-digit account as the kiosk journals it.
    const QString shown = FormatAccNo2(account, 2);
    EXPECT_TRUE(journalOfDate.contains(shown.toLatin1())) << journalOfDate.toStdString();

    EXPECT_FALSE(rig->kioskOutput().contains(QStringLiteral("Search Journal Log |")));
    const QString printed = report();
    EXPECT_TRUE(printed.contains(shown)) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith(QString::fromLatin1(end)))
        << "printed from the found account to the end";
    const QStringList receipts = rig->receiptTexts();
    ASSERT_FALSE(receipts.isEmpty());
    EXPECT_TRUE(receipts.last().contains(shown)) << receipts.last().toStdString();
}
