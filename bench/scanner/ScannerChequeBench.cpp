// The scanner takes up to 100 documents a minute, a cheque every 600 ms. The
// kiosk's own work per cheque (reading the scanner's messages, decoding and
// checking the code line, choosing the pocket, counting the cheque and
// writing its row) must stay a small fraction of that: well under 5 ms.

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QApplication>

#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks call this, and the second call finds the application already there. The object
// is never deleted, so it lives until the process ends.
void ensureApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these have
    // to be static and not locals of the call.
    static int argc = 1;
    static char name[] = "bench_scanner";
    static char *argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        // The platform plugin is chosen while the application is constructed, so the variable has
        // to be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// A database of a machine that has run for a year: the banks and branches of
// the clearing house, 300 days of 150 cheques, and their events.
bool fillDatabase(Database &db)
{
    // All 47,400 inserts (2,400 branches and 45,000 cheques) share one commit. A failed insert
    // returns false before the commit, and the benchmark is then skipped.
    Database::Transaction transaction(db);
    for (int bank = 1; bank <= 60; ++bank) {
        for (int branch = 1; branch <= 40; ++branch) {
            if (!db.execute(QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO, CURRENCY_CD) VALUES (?, ?, 'THB')"),
                            { QString::number(bank).rightJustified(3, QLatin1Char('0')),
                              QString::number(branch).rightJustified(3, QLatin1Char('0')) }))
                return false;
        }
    }
    TransDetRow row;
    row.MACH_ID = QStringLiteral("01");
    row.SORTER_GROUP = QStringLiteral("01");
    // Three cheques make a transaction and 150 make a day. For i = 301 the row gets TRANS_NO 100,
    // the date 2025-01-03, SEQ_NO 3010, pocket 2 and cheque number 100301.
    for (int i = 0; i < 45000; ++i) {
        row.TRANS_NO = i / 3;
        row.DT = QDate(2025, 1, 1).addDays(i / 150).toString(Qt::ISODate);
        row.SEQ_NO = i * 10;
        row.BIN_NO = 1 + i % 4;
        row.CHQ_NO = QString::number(100000 + i);
        row.CHQ_BANK = QStringLiteral("024");
        row.CHQ_BRANCH = QStringLiteral("001");
        row.MICR = QStringLiteral("o%1o024d001t1234567890").arg(row.CHQ_NO);
        if (!InsertTransDet(row))
            return false;
    }
    return transaction.commit();
}

// The two handlers work through shared locals: CodelineReady fills ChequeDocs and leaves the
// chosen pocket, and DOCDONE reads both for the count and the row. Scanner and handlers live in
// one thread, so the handlers run inside the call that emits the signal and their cost falls
// within the timed loop.
void BM_KioskWorkPerCheque(benchmark::State &state)
{
    ensureApplication();
    RecordingPrompter prompter;
    TempSite site;
    // The order matters: the connection is dereferenced for filling only after the site has
    // started.
    if (!site.isValid() || !site.start() || !fillDatabase(*gSettings.DBConn)) {
        state.SkipWithError("the site could not be prepared");
        return;
    }
    frmLogger::instance().init();

    frmScanner scanner;
    int pocket = 0;
    int document = 0;
    QVector<ChequeDoc> ChequeDocs(ChequeDocCount);
    QObject::connect(&scanner, &frmScanner::CodelineReady, &scanner, [&](const QString &record) {
        const int id = DecodeCodeline(record, ChequeDocs);
        // A negative id must be ruled out before it is used as an index into ChequeDocs. If either
        // test fails, pocket keeps the value of the cheque before.
        if (id >= 0 && GetCodeLineData(codeLineField(record), ChequeDocs, id))
            pocket = SortBinArrangement(ChequeDocs[id].ChqBank);
    });
    // The cheque's count and its row are written together: one commit, and
    // never the one without the other.
    QObject::connect(&scanner, &frmScanner::DOCDONE, &scanner, [&](int id) {
        Database::Transaction writes(*gSettings.DBConn);
        // The pocket is selected first and then counted. The row below reads CurrentBin and
        // CurrentBinCount after both calls, so moving them would change what it records.
        SetCurrentBin(pocket);
        AddToCurrentBin();
        const ChequeDoc &doc = ChequeDocs[id];
        TransDetRow row;
        row.MACH_ID = QStringLiteral("01");
        // Above the highest number fillDatabase gives out, 14999, so these rows do not join one of
        // its transactions.
        row.TRANS_NO = 90000;
        row.DT = QStringLiteral("2026-01-05");
        row.SEQ_NO = 1000000 + document;
        row.BIN_NO = pocketState().CurrentBin;
        row.BIN_SEQ_NO = pocketState().CurrentBinCount;
        row.CHQ_NO = doc.ChqNo;
        row.CHQ_BANK = doc.ChqBank;
        row.CHQ_BRANCH = doc.ChqBranch;
        row.CHQ_ACC = doc.ChqAcc;
        row.CHQ_TYPE = doc.ChqType;
        row.MICR = doc.CodeLine;
        InsertTransDet(row);
        writes.commit();
    });

    // Made after the site is filled, so that set-up stays out of the time. The name is the key
    // under which main looks up the result, and the two strings must match.
    const BenchRatios::Timing timing(state, "kiosk work per cheque");
    for (auto _ : state) {
        document = document % 100;
        const QString id = QString::number(document);
        // The same id runs through the four messages of a cheque. For document 7 they are
        // "!E01,7,", then the code line with cheque number 100007 and id 7, then "!E25,7," and
        // "!E99,7,".
        scanner.DecodingMessages(QStringLiteral("!E01,") + id + QLatin1Char(','));
        scanner.DecodingMessages(QStringLiteral("|o%1o040d0012t1234567890o01|%2|").arg(100000 + document).arg(document));
        scanner.DecodingMessages(QStringLiteral("!E25,") + id + QLatin1Char(','));
        scanner.DecodingMessages(QStringLiteral("!E99,") + id + QLatin1Char(','));
        ++document;
    }
    // The rate flag divides the iterations by the measured time: 2 ms per cheque shows as 500.
    state.counters["cheques_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same messages without the database writes: what the kiosk computes.
void BM_MessagesAndCodeLinePerCheque(benchmark::State &state)
{
    ensureApplication();
    RecordingPrompter prompter;
    TempSite site;
    if (!site.isValid() || !site.start() || !fillDatabase(*gSettings.DBConn)) {
        state.SkipWithError("the site could not be prepared");
        return;
    }
    frmScanner scanner;
    int pocket = 0;
    QVector<ChequeDoc> ChequeDocs(ChequeDocCount);
    // DOCDONE has no handler in this benchmark, so no cheque is counted into a pocket and no row
    // is written.
    QObject::connect(&scanner, &frmScanner::CodelineReady, &scanner, [&](const QString &record) {
        const int id = DecodeCodeline(record, ChequeDocs);
        if (id >= 0 && GetCodeLineData(codeLineField(record), ChequeDocs, id))
            pocket = SortBinArrangement(ChequeDocs[id].ChqBank);
    });
    int document = 0;
    for (auto _ : state) {
        document = (document + 1) % 100;
        const QString id = QString::number(document);
        scanner.DecodingMessages(QStringLiteral("!E01,") + id + QLatin1Char(','));
        scanner.DecodingMessages(QStringLiteral("|o%1o040d0012t1234567890o01|%2|").arg(100000 + document).arg(document));
        scanner.DecodingMessages(QStringLiteral("!E25,") + id + QLatin1Char(','));
        scanner.DecodingMessages(QStringLiteral("!E99,") + id + QLatin1Char(','));
    }
    // The pocket is otherwise only written here; this keeps the compiler from treating the result
    // as unneeded.
    benchmark::DoNotOptimize(pocket);
}

} // namespace

// This benchmark makes no Timing, so it appears in google benchmark's table but gets no ratio
// line.
BENCHMARK(BM_MessagesAndCodeLinePerCheque)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KioskWorkPerCheque)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // The goal is in seconds: 0.005 is the 5 ms limit, and a measured 2 ms prints a ratio of
    // 0.400. If the benchmark was skipped or filtered out, no time is stored and no line is
    // printed.
    return BenchRatios::runAndPrint(argc, argv, [] {
        BenchRatios::print("scanner messages, code line, pocket and row per cheque,", "kiosk work per cheque",
                           "goal", 0.005);
    });
}
