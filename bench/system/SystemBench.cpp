// The whole kiosk on simulators at their fastest, against what a branch
// needs of it:
//  - start-up: from ZarnKiosk /RUN (both hosts up) to the welcome screen,
//    against a budget of 10 s;
//  - a 30-cheque deposit from the card to the receipt, per cheque against
//    the 600 ms cycle of a 100 documents-per-minute scanner, and in its
//    stretches against the timers on them, with the processor time the
//    kiosk used on the way;
//  - the kiosk's memory after N one-cheque deposits against after 10
//    (N from ZARN_BENCH_DEPOSITS, 1000 when unset): it must not grow.
// Each benchmark runs once and prints its ratios on lines beginning
// "ratio:"; the kiosk's screens and where the time went go to stderr.

#include "FastKiosk.h"
#include "PathTimers.h"

#include <QApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr double StartUpBudgetSeconds = 10.0;
constexpr double ScannerCycleSeconds = 0.6;
constexpr int StartUpLimitMs = 60000;
constexpr int DepositLimitMs = 180000;
constexpr int ChequesInFullDeposit = 30;
constexpr int DepositsBeforeFirstSample = 10;
// How long after the last cut the printer simulator's last page is awaited.
constexpr qint64 LastPageDrawnMs = 1000;
// The queue entries of a receipt with the 30 cheques' pictures: eight pages
// of heads, fields, pictures, feeds, page numbers and cuts.
constexpr int ImageReceiptEntries = 138;
// The pages of a whole receipt: the plain one and the one with the 30
// cheques' pictures.
constexpr int PlainReceiptPages = 1;
constexpr int ImageReceiptPages = 8;
// The screen that tells the customer no receipt can be printed.
const QString NoReceiptScreen = QStringLiteral("E05");

int depositsForMemory()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZARN_BENCH_DEPOSITS", &ok);
    return ok && n > DepositsBeforeFirstSample ? n : 1000;
}

void fail(benchmark::State &state, FastKiosk &kiosk, const QString &what)
{
    if (FastKiosk::interrupted) {
        state.SkipWithError("interrupted");
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", qPrintable(what), qPrintable(kiosk.diagnosis()));
    state.SkipWithError(qPrintable(what));
}

// The kiosk's own time per cheque as the scanner link saw it in the last
// batch (the scanner simulator's count of its waits on the kiosk), ms; -1
// when the simulator has not told it.
double kioskTurnPerChequeMs(FastKiosk &kiosk)
{
    static const QRegularExpression batchEnd(
        QStringLiteral("batch of (\\d+) documents, the kiosk's turns ([0-9.]+) ms"));
    double perCheque = -1.0;
    QRegularExpressionMatchIterator it = batchEnd.globalMatch(kiosk.rig().scannerOutput());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int documents = match.captured(1).toInt();
        if (documents > 0)
            perCheque = match.captured(2).toDouble() / documents;
    }
    return perCheque;
}

void printTimeline(FastKiosk &kiosk, qint64 fromMs)
{
    QStringList steps;
    for (const FastKiosk::Showing &showing : kiosk.showings())
        if (showing.atMs >= fromMs)
            steps << QStringLiteral("%1 %2").arg(showing.label).arg(double(showing.atMs - fromMs) / 1000.0, 0, 'f', 2);
    std::fprintf(stderr, "screens (s from the card): %s\n", qPrintable(steps.join(QStringLiteral(", "))));
}

void BM_StartUpToWelcomeScreen(benchmark::State &state)
{
    for (auto _ : state) {
        FastKiosk kiosk;
        QString error;
        if (!kiosk.prepare({ 0, 0, false }, &error) || !kiosk.startKiosk(&error)) {
            fail(state, kiosk, error);
            return;
        }
        if (!kiosk.waitFor([&] { return kiosk.timesShown(QStringLiteral("A01A")) >= 1; }, StartUpLimitMs)) {
            fail(state, kiosk, QStringLiteral("the welcome screen did not come"));
            return;
        }
        const double seconds = double(kiosk.shownAtMs(QStringLiteral("A01A"), 1)) / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["start_s"] = seconds;
        state.counters["ratio_to_10s"] = seconds / StartUpBudgetSeconds;
        const std::vector<TimerWait> timers = PathTimers::startUp();
        const double timerSeconds = PathTimers::sumMs(timers) / 1000.0;
        PathTimers::list("from /RUN to the welcome screen", timers);
        state.counters["timers_s"] = timerSeconds;
        state.counters["ratio_to_timers"] = seconds / timerSeconds;
        std::printf("ratio: start-up /RUN to welcome screen %.2f s / %.0f s budget = %.3f\n", seconds,
                    StartUpBudgetSeconds, seconds / StartUpBudgetSeconds);
        std::printf("ratio: start-up /RUN to welcome screen %.2f s / timers on its path %.2f s = %.3f\n", seconds,
                    timerSeconds, seconds / timerSeconds);
    }
}

// Argument 0: a plain receipt; 1: a receipt with the 30 cheque images
// (eight pages).
void BM_ThirtyChequeDeposit(benchmark::State &state)
{
    const bool imageReceipt = state.range(0) != 0;
    for (auto _ : state) {
        FastKiosk kiosk;
        QString error;
        if (!kiosk.prepare({ 1, ChequesInFullDeposit, imageReceipt }, &error) || !kiosk.startKiosk(&error)) {
            fail(state, kiosk, error);
            return;
        }
        if (!kiosk.waitFor([&] { return kiosk.timesShown(QStringLiteral("A01A")) >= 1; }, StartUpLimitMs)) {
            fail(state, kiosk, QStringLiteral("the welcome screen did not come"));
            return;
        }
        // The customer inserts the card the moment the welcome screen shows.
        const qint64 cardMs = kiosk.shownAtMs(QStringLiteral("A01A"), 1);
        const qint64 processorAtCardMs = kiosk.kioskProcessorMs();
        // The receipt is the first the printer completes after the customer
        // asked for it (the start-up slip came before).
        if (!kiosk.waitFor([&] { return kiosk.timesShown(QStringLiteral("E01")) >= 1; }, DepositLimitMs)) {
            fail(state, kiosk, QStringLiteral("the receipt choice did not come"));
            return;
        }
        // A long receipt comes in pages; the kiosk asks about a next
        // transaction once it has cut the last one, which the printer
        // simulator draws a little later.
        int receipts = kiosk.receiptCount();
        const int receiptsBefore = receipts;
        qint64 receiptMs = -1;
        qint64 processorAtReceiptMs = -1;
        kiosk.waitFor(
            [&] {
                if (const int now = kiosk.receiptCount(); now > receipts) {
                    receipts = now;
                    receiptMs = kiosk.elapsedMs();
                    processorAtReceiptMs = kiosk.kioskProcessorMs();
                }
                if (kiosk.timesShown(NoReceiptScreen) > 0)
                    return true;
                const qint64 askedMs = kiosk.shownAtMs(QStringLiteral("A12"), 1);
                return askedMs >= 0 && kiosk.elapsedMs() - askedMs >= LastPageDrawnMs;
            },
            DepositLimitMs);
        if (receipts == receiptsBefore) {
            fail(state, kiosk, QStringLiteral("no receipt came"));
            return;
        }
        // A receipt given up part way is no measurement of the deposit's
        // path: its time would leave out the pages never printed.
        const int pages = receipts - receiptsBefore;
        const int wholePages = imageReceipt ? ImageReceiptPages : PlainReceiptPages;
        if (kiosk.timesShown(NoReceiptScreen) > 0 || pages != wholePages) {
            fail(state, kiosk,
                 QStringLiteral("the receipt was cut short: %1 of its %2 pages printed%3")
                     .arg(pages)
                     .arg(wholePages)
                     .arg(kiosk.timesShown(NoReceiptScreen) > 0
                              ? QStringLiteral(", and the kiosk showed its no-receipt screen ") + NoReceiptScreen
                              : QString()));
            return;
        }
        if (!kiosk.waitFor([&] { return kiosk.timesShown(QStringLiteral("A01A")) >= 2; }, DepositLimitMs)) {
            fail(state, kiosk, QStringLiteral("the kiosk did not come back to its welcome screen"));
            return;
        }
        const qint64 idleMs = kiosk.shownAtMs(QStringLiteral("A01A"), 2);
        const int recorded = kiosk.rig().value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET WHERE FRONT <> ''")).toInt();
        if (recorded != ChequesInFullDeposit) {
            fail(state, kiosk, QStringLiteral("%1 cheques recorded with images, not %2").arg(recorded).arg(ChequesInFullDeposit));
            return;
        }
        printTimeline(kiosk, cardMs);
        // The scanning itself: the kiosk enters its cheque state (screen I03)
        // once for each cheque.
        const qint64 firstCheque = kiosk.shownAtMs(QStringLiteral("I03"), 1);
        const qint64 lastCheque = kiosk.shownAtMs(QStringLiteral("I03"), ChequesInFullDeposit);
        const double scanPerCheque = firstCheque >= 0 && lastCheque > firstCheque
            ? double(lastCheque - firstCheque) / 1000.0 / (ChequesInFullDeposit - 1)
            : 0.0;
        state.counters["scan_s_per_cheque"] = scanPerCheque;
        const double seconds = double(receiptMs - cardMs) / 1000.0;
        const double perCheque = seconds / ChequesInFullDeposit;
        state.SetIterationTime(seconds);
        state.counters["card_to_receipt_s"] = seconds;
        state.counters["card_to_idle_s"] = double(idleMs - cardMs) / 1000.0;
        state.counters["s_per_cheque"] = perCheque;
        state.counters["ratio_to_600ms"] = perCheque / ScannerCycleSeconds;
        std::fprintf(stderr, "receipt pages: %d\n", receipts - receiptsBefore);
        const int receiptEntries
            = imageReceipt ? PathTimers::ThirtyPictureReceiptEntries : PathTimers::PlainReceiptEntries;
        const std::vector<TimerWait> timers = PathTimers::deposit(receiptEntries);
        const double timerSeconds = PathTimers::sumMs(timers) / 1000.0;
        PathTimers::list("from the card to the receipt", timers);
        // Each stretch beside its timers: what is left over is either a
        // running timer's phase (counted at half) or work, the kiosk's or a
        // simulator's.
        const qint64 stretchEnds[] = { cardMs,
                                       kiosk.shownAtMs(QStringLiteral("A03"), 1),
                                       firstCheque,
                                       lastCheque,
                                       kiosk.shownAtMs(QStringLiteral("E01"), 1),
                                       receiptMs };
        const std::vector<PathTimers::Segment> segments = PathTimers::depositSegments(receiptEntries);
        for (size_t i = 0; i < segments.size(); ++i)
            std::fprintf(stderr, "  %6.2f s measured, timers %6.2f s (at most %6.2f s): %s\n",
                         double(stretchEnds[i + 1] - stretchEnds[i]) / 1000.0,
                         PathTimers::sumMs(segments[i].waits) / 1000.0,
                         PathTimers::longestMs(segments[i].waits) / 1000.0, segments[i].what);
        // The kiosk's own time on the path is at most the processor time it
        // used over it (all its threads, waits excluded).
        const double processorSeconds = processorAtCardMs >= 0 && processorAtReceiptMs >= 0
            ? double(processorAtReceiptMs - processorAtCardMs) / 1000.0
            : 0.0;
        const double longestTimerSeconds = PathTimers::longestMs(timers) / 1000.0;
        state.counters["timers_s"] = timerSeconds;
        state.counters["ratio_to_timers"] = seconds / timerSeconds;
        state.counters["ratio_to_longest_timers"] = seconds / longestTimerSeconds;
        state.counters["kiosk_processor_s"] = processorSeconds;
        std::printf("ratio: 30-cheque deposit, %s receipt: card to receipt %.2f s, %.0f ms per cheque / 600 ms = %.3f "
                    "(back at the welcome screen after %.2f s); while scanning %.0f ms per cheque / 600 ms = %.3f\n",
                    imageReceipt ? "image" : "plain", seconds, perCheque * 1000.0, perCheque / ScannerCycleSeconds, double(idleMs - cardMs) / 1000.0,
                    scanPerCheque * 1000.0, scanPerCheque / ScannerCycleSeconds);
        std::printf("ratio: 30-cheque deposit, %s receipt: card to receipt %.2f s / timers on its path %.2f s = %.3f "
                    "(running timers at half their interval); / %.2f s = %.3f (at their whole interval)\n",
                    imageReceipt ? "image" : "plain", seconds, timerSeconds, seconds / timerSeconds,
                    longestTimerSeconds, seconds / longestTimerSeconds);
        const double turnMs = kioskTurnPerChequeMs(kiosk);
        state.counters["kiosk_ms_per_cheque_at_scanner"] = turnMs;
        std::printf("ratio: 30-cheque deposit, %s receipt: the kiosk's own time per cheque at the scanner link "
                    "%.2f ms / 600 ms = %.4f (goal 6 ms, aim 2 ms)\n",
                    imageReceipt ? "image" : "plain", turnMs, turnMs / 1000.0 / ScannerCycleSeconds);
        std::printf("ratio: 30-cheque deposit, %s receipt: timers %.2f s + the kiosk's processor time on the path "
                    "%.2f s / timers = %.3f\n",
                    imageReceipt ? "image" : "plain", timerSeconds, processorSeconds,
                    (timerSeconds + processorSeconds) / timerSeconds);
    }
}

void BM_MemoryAcrossDeposits(benchmark::State &state)
{
    const int deposits = depositsForMemory();
    for (auto _ : state) {
        FastKiosk kiosk;
        QString error;
        if (!kiosk.prepare({ deposits, 1, false }, &error) || !kiosk.startKiosk(&error)) {
            fail(state, kiosk, error);
            return;
        }
        // After the k-th deposit the kiosk shows its welcome screen for the
        // (k+1)-th time: every sample is taken at that same point.
        const auto backAtIdleAfter = [&](int k) {
            return kiosk.waitFor([&] { return kiosk.timesShown(QStringLiteral("A01A")) >= k + 1; },
                                 DepositLimitMs);
        };
        FastKiosk::Memory first;
        qint64 firstMs = 0;
        for (int k = 1; k <= deposits; ++k) {
            if (!backAtIdleAfter(k)) {
                fail(state, kiosk, QStringLiteral("deposit %1 of %2 did not end at the welcome screen").arg(k).arg(deposits));
                return;
            }
            if (k == DepositsBeforeFirstSample) {
                first = kiosk.kioskMemory();
                firstMs = kiosk.elapsedMs();
            }
            if (k % 50 == 0 || k == DepositsBeforeFirstSample) {
                const FastKiosk::Memory now = kiosk.kioskMemory();
                std::fprintf(stderr, "after %d deposits: Rss %lld kB, anonymous %lld kB, Pss %lld kB, private %lld kB\n",
                             k, now.rssKb, now.anonymousKb, now.pssKb, now.privateKb);
            }
        }
        const FastKiosk::Memory last = kiosk.kioskMemory();
        const qint64 lastMs = kiosk.elapsedMs();
        const int closed = kiosk.closedDeposits();
        if (closed != deposits) {
            fail(state, kiosk, QStringLiteral("%1 deposits closed, not %2").arg(closed).arg(deposits));
            return;
        }
        const double secondsPerDeposit = double(lastMs - firstMs) / 1000.0 / (deposits - DepositsBeforeFirstSample);
        state.SetIterationTime(double(lastMs) / 1000.0);
        state.counters["deposits"] = deposits;
        state.counters["rss_10_kB"] = double(first.rssKb);
        state.counters["rss_N_kB"] = double(last.rssKb);
        state.counters["anonymous_10_kB"] = double(first.anonymousKb);
        state.counters["anonymous_N_kB"] = double(last.anonymousKb);
        state.counters["anonymous_ratio"] = double(last.anonymousKb) / double(first.anonymousKb);
        state.counters["pss_10_kB"] = double(first.pssKb);
        state.counters["pss_N_kB"] = double(last.pssKb);
        state.counters["rss_ratio"] = double(last.rssKb) / double(first.rssKb);
        state.counters["pss_ratio"] = double(last.pssKb) / double(first.pssKb);
        state.counters["private_ratio"] = double(last.privateKb) / double(first.privateKb);
        state.counters["s_per_deposit"] = secondsPerDeposit;
        std::printf("ratio: kiosk memory after %d deposits / after %d: Rss %lld / %lld kB = %.3f, "
                    "anonymous %lld / %lld kB = %.3f, Pss %lld / %lld kB = %.3f, private %lld / %lld kB = %.3f "
                    "(%.2f s per one-cheque deposit)\n",
                    deposits, DepositsBeforeFirstSample, last.rssKb, first.rssKb,
                    double(last.rssKb) / double(first.rssKb), last.anonymousKb, first.anonymousKb,
                    double(last.anonymousKb) / double(first.anonymousKb), last.pssKb, first.pssKb,
                    double(last.pssKb) / double(first.pssKb), last.privateKb, first.privateKb,
                    double(last.privateKb) / double(first.privateKb), secondsPerDeposit);
    }
}

} // namespace

BENCHMARK(BM_StartUpToWelcomeScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ThirtyChequeDeposit)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MemoryAcrossDeposits)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Ctrl-C ends the run through the rig, which stops every program it started.
    std::signal(SIGINT, [](int) { FastKiosk::interrupted = true; });
    std::signal(SIGTERM, [](int) { FastKiosk::interrupted = true; });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
