// Three years of a busy kiosk: about 330,000 deposits, a million cheques and
// two million events. Each report over one day must build in well under
// 100 ms, and over the whole history in under 2 s. A tenth of the deposits'
// image batches wait for the image host, so the unsent cheque details have
// the most to list.
//
// The database is generated once into /tmp and reused by later runs.
// Each report is measured warm: over the last day as often as google
// benchmark likes, over the whole history five times after a first run, with
// the ratio of the median to the 2 s goal printed on a line "ratio:".

#include "kiosk/foundation/Database.h"
#include "kiosk/reports/CardRetainedTxReport.h"
#include "kiosk/reports/CassetteStatusReport.h"
#include "kiosk/reports/ChequeRetainedTxReport.h"
#include "kiosk/reports/ErrorStatisticsReport.h"
#include "kiosk/reports/HardwareFailureReport.h"
#include "kiosk/reports/MachineTotalsReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/RetainedSummaryReport.h"
#include "kiosk/reports/TerminalStatisticRecord.h"
#include "kiosk/reports/TransactionDetailsReport.h"
#include "kiosk/reports/UnsentChequeReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString MachineId = QStringLiteral("0001");
constexpr int Days = 3 * 365;
constexpr int DepositsPerDay = 301; // 329,595 deposits
const QDate FirstDay(2023, 1, 2);
// Bump when the generated content changes, so an old cache is not reused;
// the schema version is in the name, so that no other build's cache is
// upgraded in place.
const QString CacheFile = QStringLiteral("/tmp/zarn-reports-bench-v5-s%1.db").arg(Database::SchemaVersion);

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement &text(int index, const QByteArray &value)
    {
        sqlite3_bind_text(m_statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // NULL, as the kiosk stores an empty value of some columns.
    Statement &textOrNull(int index, const QByteArray &value)
    {
        if (value.isEmpty()) {
            sqlite3_bind_null(m_statement, index);
            return *this;
        }
        return text(index, value);
    }
    Statement &number(int index, qint64 value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    bool run()
    {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

QByteArray stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

bool generate(const QString &fileName)
{
    QFile::remove(fileName);
    QString error;
    if (!Database::createFromSchema(fileName, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(fileName).constData(), &db) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    {
        Statement head(db, "INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, "
                           "REF_NO, FST_ACCEPT, FST_ATTEMPT, END_TM, JOX_SENT) "
                           "VALUES ('0001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement cheque(db, "INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, MICR, FRONT, "
                             "REAR) VALUES ('0001', ?, ?, ?, '12', ?, ?, ?, ?)");
        Statement event(db, "INSERT INTO EVENT_LOG (LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE, "
                            "ACC_NO, EVENT) VALUES (?, ?, '0001', ?, ?, ?, ?, ?, ?)");
        QRandomGenerator random(18);
        static const char *const depositCodes[] = { "1",    "16",   "990",  "999",  "2010", "3074",
                                                    "2156", "2132", "13",   "2160", "2266", "2054" };
        static const char *const machineCodes[] = { "2002", "2127", "2024", "2041", "2249", "2263", "2267", "2136",
                                                    "2247" };
        for (int day = 0; day < Days; ++day) {
            const QDate date = FirstDay.addDays(day);
            const QByteArray dt = date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            const QDateTime opening(date, QTime(8, 0));
            int transNo = 0;
            for (int headId = 1; headId <= DepositsPerDay; ++headId) {
                const QDateTime tm = opening.addSecs(headId * 143);
                const bool numbered = random.bounded(20) != 0;
                const int cheques = numbered ? 1 + int(random.bounded(5)) : 0;
                if (numbered)
                    ++transNo;
                const QByteArray accNo = random.bounded(4) == 0 ? QByteArray("4123456789012345")
                                                               : QByteArray::number(100000000000LL + headId);
                head.number(1, headId)
                    .text(2, dt)
                    .text(3, stamp(tm))
                    .number(4, numbered ? transNo : 0)
                    .text(5, accNo)
                    .number(6, cheques)
                    .number(7, qint64(random.bounded(100000, 50000000)))
                    .text(8, random.bounded(3) == 0 ? QByteArray() : QByteArray("REF") + QByteArray::number(headId))
                    .number(9, cheques)
                    .number(10, cheques + (random.bounded(10) == 0 ? 1 : 0))
                    .text(11, stamp(tm.addSecs(40 + random.bounded(200))))
                    .number(12, cheques == 0 ? 0 : (random.bounded(10) == 0 ? -1 : 1));
                if (!head.run())
                    return false;
                for (int c = 1; c <= cheques; ++c) {
                    const QByteArray seq = QByteArray::number(headId * 10 + c);
                    cheque.number(1, headId)
                        .number(2, transNo)
                        .text(3, dt)
                        .number(4, headId * 10 + c)
                        .text(5, random.bounded(50) == 0 ? QByteArray("0241?3456789") : QByteArray("024123456789"))
                        .text(6, dt + "/F" + seq + ".jpg")
                        .text(7, dt + "/R" + seq + ".jpg");
                    if (!cheque.run())
                        return false;
                }
                // Five events of the deposit and one of the machine.
                for (int e = 0; e < 6; ++e) {
                    const bool ofDeposit = e < 5;
                    const char *code = ofDeposit ? depositCodes[e < 4 ? e : random.bounded(12)]
                                                 : machineCodes[random.bounded(9)];
                    const QByteArray logTm = stamp(tm.addSecs(e * 7));
                    event.text(1, dt)
                        .text(2, logTm)
                        .number(3, ofDeposit ? headId : 0)
                        .textOrNull(4, ofDeposit ? dt : QByteArray())
                        .text(5, ofDeposit ? "T" : "I")
                        .text(6, code)
                        .text(7, ofDeposit ? accNo : QByteArray())
                        .text(8, qstrcmp(code, "13") == 0 ? QByteArray("CHEQUE RETAINED = 1") : QByteArray());
                    if (!event.run())
                        return false;
                }
            }
        }
    }
    // With the statistics the kiosk's daily housekeeping keeps, so that the
    // plans measured are the ones a kiosk gets.
    if (sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return true;
}

Database &historyDatabase()
{
    static Database db;
    if (!db.isOpen()) {
        if (!QFile::exists(CacheFile) && !generate(CacheFile))
            QFile::remove(CacheFile);
        db.open(CacheFile);
    }
    return db;
}

ReportPeriod periodOf(bool wholeHistory)
{
    const QDate lastDay = FirstDay.addDays(Days - 1);
    ReportPeriod period;
    period.start = wholeHistory ? QDateTime(QDate(2000, 1, 1), QTime(0, 0)) : QDateTime(lastDay, QTime(0, 0));
    period.cutOff = period.start;
    period.end = QDateTime(lastDay, QTime(23, 59, 59));
    return period;
}

using BuildReport = std::function<qsizetype(Database &, const ReportPeriod &)>;

struct Report
{
    const char *name;
    BuildReport build;
};

// Every report of the report menu that reads the database over a period.
const Report Reports[] = {
    { "MachineTotals",
      [](Database &db, const ReportPeriod &period) {
          return MachineTotalsReport::build(db, MachineId, period).content.size();
      } },
    { "TransactionDetails",
      [](Database &db, const ReportPeriod &period) {
          return TransactionDetailsReport::build(db, MachineId, 12, period).content.size();
      } },
    { "ReconcileTotals",
      [](Database &db, const ReportPeriod &period) {
          ReconcileTotals totals;
          return ReconcileTotalsReport::build(db, MachineId, 12, period, period.end, totals).content.size();
      } },
    { "TerminalStatistics",
      [](Database &db, const ReportPeriod &period) -> qsizetype {
          const auto statistics = TerminalStatisticRecord::collect(db, MachineId, period.end.date(), period);
          return statistics ? TerminalStatisticRecord::compose(*statistics).size() : 0;
      } },
    { "CardChequeRetainedSummary",
      [](Database &db, const ReportPeriod &period) {
          return RetainedSummaryReport::build(db, MachineId, period).content.size();
      } },
    { "CardRetainedTxSummary",
      [](Database &db, const ReportPeriod &period) {
          return CardRetainedTxReport::build(db, MachineId, period).content.size();
      } },
    { "ChequeRetainedTxSummary",
      [](Database &db, const ReportPeriod &period) {
          return ChequeRetainedTxReport::build(db, MachineId, period).content.size();
      } },
    { "ChequeCassetteStatus",
      [](Database &db, const ReportPeriod &period) {
          return CassetteStatusReport::build(db, MachineId, period).content.size();
      } },
    { "ErrorStatistics",
      [](Database &db, const ReportPeriod &period) {
          return ErrorStatisticsReport::build(db, MachineId, period).content.size();
      } },
    { "UnsentChequeDetails",
      [](Database &db, const ReportPeriod &period) {
          // The last day's cut-off: its period ends ten minutes after it.
          const QDateTime cutOff(period.end.date(), QTime(17, 0));
          ReportPeriod unsent = period;
          unsent.end = UnsentChequeReport::periodEnd(cutOff, period.end);
          return UnsentChequeReport::build(db, MachineId, unsent, cutOff).content.size();
      } },
    { "HardwareFailureChequeDetails",
      [](Database &db, const ReportPeriod &period) {
          return HardwareFailureReport::build(db, MachineId, period).content.size();
      } },
};

constexpr double WholeHistoryGoalSeconds = 2.0;
// Whole-history runs, after one that warms the cache.
constexpr int WholeHistoryRuns = 5;

// One report over the last day (google benchmark picks the repetitions) or
// over the whole history: then run warm a fixed number of times, with the
// least and the median time and the median's ratio to the goal printed.
void runReport(benchmark::State &state, const Report &report, bool wholeHistory)
{
    Database &db = historyDatabase();
    if (!db.isOpen()) {
        state.SkipWithError("the history database could not be made");
        return;
    }
    const ReportPeriod period = periodOf(wholeHistory);
    if (!wholeHistory) {
        for (auto _ : state)
            benchmark::DoNotOptimize(report.build(db, period));
        return;
    }
    benchmark::DoNotOptimize(report.build(db, period));
    std::vector<double> seconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(report.build(db, period));
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
    }
    std::sort(seconds.begin(), seconds.end());
    const double least = seconds.front();
    const double median = seconds.at(seconds.size() / 2);
    state.counters["min_s"] = least;
    state.counters["median_s"] = median;
    state.counters["ratio_to_2s"] = median / WholeHistoryGoalSeconds;
    std::printf("ratio: report %s over the whole history, median %.3f s (min %.3f) / 2 s = %.3f\n", report.name,
                median, least, median / WholeHistoryGoalSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const Report &report : Reports) {
        benchmark::RegisterBenchmark((std::string(report.name) + "/day").c_str(),
                                     [&report](benchmark::State &state) { runReport(state, report, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(report.name) + "/whole_history").c_str(),
                                     [&report](benchmark::State &state) { runReport(state, report, true); })
            ->Iterations(WholeHistoryRuns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
