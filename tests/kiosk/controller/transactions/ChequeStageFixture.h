/*
 * Sets up a cheque deposit in progress on a temporary site and gives tests the means to see what
 * the engine did with it. SetUp() fixes the clock, starts the site, resets the shared device
 * objects, builds the engine on recording doubles and opens a deposit. Tests then drive the engine
 * through its states and read the effects back from the database, the journal, the log, the screen
 * and the agent's queue. The shared objects outlive a single test, so SetUp() puts them in a known
 * state and TearDown() detaches what belongs to the fixture.
 */
#pragma once

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/frmAgent.h"
#include "platform/Clock.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineAgentPorts.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/kiosk/controller/KioskDevicePorts.h"
#include "tests/support/TempSite.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <iostream>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stay in QString's own namespace,
// the global one. Failed comparisons then print readable quoted text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The re-entered amount question recorded instead of asked.
class ReenteredAmountRecorded : public CustomerAnswers
{
public:
    ReenteredAmountRecorded(CustomerEngine &engine, QStringList &calls)
        : CustomerAnswers(engine)
        , calls(calls)
    { }

    // Does not call the base, so the question goes no further and the engine stays in the state
    // that asked it.
    void ReenteramtOptionState() override { calls << QStringLiteral("ReenteramtOptionState"); }

private:
    QStringList &calls;
};

// The engine with the screen's re-entered amount question recorded, and
// every state it enters listed.
class ChequeStageMain : public CustomerEngine
{
public:
    ChequeStageMain(SiteContext &site, const EnginePorts &ports)
        : CustomerEngine(site, ports)
    {
        // Done in the constructor's body, when the engine and the calls list it refers to both
        // exist.
        useAnswers(std::make_unique<ReenteredAmountRecorded>(*this, calls));
        QObject::connect(&machine(), &CustomerStateMachine::stateEntered,
            [this](CustomerState st) { entered << stateNumber(st); });
    }

    QStringList calls;
    QList<qint32> entered;
};

// A started site on 12 August 2010, machine "07" with an open deposit, the
// serial receipt printer working, a host agent that only queues, and the
// journal and log watched.
class ChequeStageFixture : public ::testing::Test
{
protected:
    // The same day in the two forms the program uses, for the database and for image folders. Both
    // have to agree with the date of the clock member below.
    static inline const QString BussDate = QStringLiteral("2010-08-12");
    static inline const QString DayFolder = QStringLiteral("12Aug10");

    void SetUp() override
    {
        // Installed before the site starts, so that start-up already runs on the fixed date.
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        // Must be set before startDeposit(), which copies it into the key of the head row.
        SP.strMachID = QStringLiteral("07");
        // The banks the test cheques are drawn on.
        ASSERT_TRUE(gSettings.DBConn->execute(
            QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO) VALUES ('024', '001'), ('040', '001')")));
        SP.blnHKICLEndorse = false;
        SP.blnBankEndorse = false;
        // From here to the scanner's ImagesPath, the objects are shared by the tests of a process.
        // One test leaves the printer not working, for instance, so each start sets them again.
        KioskStatus::instance().flags = ProgramFlags {};
        ReceiptPrinters::instance().choose(frmPrinterConfig::SerialPrinter);
        frmUserPrinter::instance().FlushQ();
        frmUserPrinter::instance().setWorking(true);
        frmScanner::instance().ImagesPath = DayFolder;
        QDir().mkpath(gSettings.ChqImgPath + DayFolder);
        ASSERT_TRUE(InitSeqNo(QStringLiteral("12"), 100000, 199990, 100000));
        // 20 seconds is what the state tests expect where they don't set a timer themselves, such
        // as for state 30.
        for (const char *code : { "100B", "100E", "100I", "100K", "200C" })
            site.context().timers.set(QLatin1String(code), 20);

        screen.setMovie(new ScriptedCustomer(CustomerScenario {}));
        makeMain();
        main->deposit().BussDateFolder = site.path() + QStringLiteral("BussDate/");
        QDir().mkpath(main->deposit().BussDateFolder);
        // logWatcher is the connection's context: when it is destroyed with the fixture the
        // connection goes too. Without it the shared logger would go on calling a lambda whose
        // fixture is gone.
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &logWatcher,
                         [this](const QString &line) { logLines << line; });
        startDeposit();
        ASSERT_TRUE(OpenJournal());
        // Taken last, so journalSince() leaves out whatever was in the journal before the test's
        // own steps.
        journalStart = QFile(CurrentJournalPath()).size();
    }

    // A new engine on the given agent (the fixture's by default), the
    // fixture's screen and host.
    void makeMain(frmAgent *with = nullptr)
    {
        // The old engine is destroyed first; the assignment alone would build the new one while
        // the old still used the same screen and host.
        main.reset();
        main = std::make_unique<ChequeStageMain>(site.context(), devices.with(agentPorts.portFor(with), screen, host));
    }

    void TearDown() override
    {
        // The log is printed only for a failed test, where it helps to explain the failure.
        if (HasFailure())
            for (const QString &line : logLines)
                std::cerr << line.toStdString() << '\n';
        // The engine goes before the agent ports it was built on, and while the journal and the
        // fixed clock are still there.
        main.reset();
        agentPorts.release();
        CloseJournal();
        // The clock is a member of the fixture, so the global pointer to it must not outlive this
        // test.
        Clock::setInstance(nullptr);
    }

    // A deposit of THB 1,234.56 to account 1234567890 opened at 10:00:00.
    void startDeposit()
    {
        // Tests also call this midway to open a second deposit, so everything left by the first is
        // cleared here.
        ClearTrans(main->deposit());
        ClearTransResult(main->deposit());
        ResetChequeDocs(main->deposit());
        main->deposit().tr.strmachid = SP.strMachID;
        main->deposit().tr.strdt = BussDate;
        main->deposit().tr.strtm = BussDate + QStringLiteral(" 10:00:00");
        main->deposit().tr.strbussdate = BussDate;
        // Needs the machine and the date set above. A further deposit on the same day gets its own
        // number and so its own head row.
        main->deposit().tr.intheadid = GetNextHeadId(main->deposit().tr.strmachid, main->deposit().tr.strdt).value_or(1);
        main->deposit().tr.straccno = QStringLiteral("1234567890");
        main->deposit().tr.lngacctype = 1;
        // Amounts are whole hundredths of a baht: 123456 is THB 1,234.56.
        main->deposit().tr.curttlamt = 123456;
        main->deposit().tr.strrefno = QStringLiteral("REF1");
        main->deposit().tr.strtranstype = QStringLiteral("D");
        // Writes the head row from the fields above, so they all have to be filled in before it.
        ASSERT_TRUE(InsertTransHead(main->deposit().tr));
    }

    // What the journal got since the test began.
    QString journalSince() const
    {
        QFile file(CurrentJournalPath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(journalStart);
        return QString::fromUtf8(file.readAll());
    }

    // The completions queued for the card host, by their code.
    QStringList completionsSent() const { return completionsSent(agent); }
    // Reads the agent's queue, where other kinds of entry are passed over. The code is the four
    // characters from offset 23 of the text, for example 4053.
    static QStringList completionsSent(const frmAgent &from)
    {
        QStringList codes;
        for (const QueueEntry &entry : from.sendQueue().entries())
            if (entry.code == QueueCQC)
                codes << entry.text.mid(23, 4);
        return codes;
    }

    // The values come in the order of the named columns. The names are put into the SQL as they
    // are, since column names cannot be bound as parameters.
    QVariantList headRow(const QString &columns) const
    {
        return headRowOf(columns, main->deposit().tr);
    }
    // The head row of a transaction as it stood (a close may clear the deposit).
    template <typename Transaction>
    QVariantList headRowOf(const QString &columns, const Transaction &tr) const
    {
        Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT ") + columns
                + QStringLiteral(" FROM TRANS_HEAD WHERE MACH_ID = ? "
                                 "AND HEAD_ID = ? AND DT = ?"),
            { tr.strmachid, tr.intheadid, tr.strdt });
        return rows.hasRows() ? rows.rows().first() : QVariantList();
    }

    QStringList eventCodes() const
    {
        QStringList codes;
        // Ordered by rowid, the order of insertion, so tests can compare the list as a sequence; a
        // code recorded twice appears twice.
        Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"));
        for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext())
            codes << rows.field(0).toString();
        return codes;
    }

    // The transaction was cleared: the screen was told to forget its image.
    bool transactionCleared() const { return screen.images.contains(QStringLiteral("CLEAR")); }

    // Finds the text anywhere within a line, among all lines since SetUp() connected the watcher.
    bool logged(const QString &text) const
    {
        for (const QString &line : logLines)
            if (line.contains(text))
                return true;
        return false;
    }

    // Five minutes after the deposit's opening time, so an end time of 10:05:00 can be told from
    // the start.
    FakeClock clock { QDateTime(QDate(2010, 8, 12), QTime(10, 5, 0)) };
    TempSite site;
    frmAgent agent;
    EngineAgentPorts agentPorts { agent };
    KioskDevicePorts devices;
    RecordingScreen screen;
    RecordingHost host;
    // Declared after the doubles it uses, so it would be destroyed before them even if TearDown()
    // had not already done so.
    std::unique_ptr<ChequeStageMain> main;
    QObject logWatcher;
    QStringList logLines;
    qint64 journalStart = 0;
};
