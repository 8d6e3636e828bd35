// The daily account information files run to about 100,000 records; an import
// must finish within a few seconds (3 s taken as the goal) while the kiosk
// keeps handling events.

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>

namespace {

// Writes fixed-width record files into a fresh test site and times their import, once each for a
// full account file, an account change file and a full card file. Every benchmark goes through
// importFile, where a zero-interval timer runs beside the import to show how often other events
// got a turn. The measured times are kept under the data file's name, and main asks for them by
// that same name, so the two spellings must stay equal.
constexpr int Records = 100000;

QString writeFile(const QString &path, bool cards)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < Records; ++i) {
        QByteArray line;
        if (cards) {
            line = QByteArray::number(4111110000000000LL + i)
                + QByteArray("CARD HOLDER").leftJustified(70) + "20240601";
        } else {
            line = QByteArray::number(100000000000LL + i)
                + QByteArray("ACCOUNT HOLDER").leftJustified(70) + "TH" + "A01" + "20240601" + " ";
        }
        file.write(line + "\r\n");
    }
    return path;
}

// The import yields to the event loop, which needs an application object.
void ensureApplication()
{
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_foundation";
    static char *argv[] = { name, nullptr };
    // Each benchmark calls this, but a process may hold only one application object.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

void importFile(benchmark::State &state, const QString &fileName, bool cards)
{
    ensureApplication();
    RecordingPrompter prompter;
    TempSite site;
    if (!site.isValid() || !site.start()) {
        state.SkipWithError("the site could not be started");
        return;
    }
    // The files are written before the timing starts, so only the import is measured.
    const QString path = writeFile(site.path() + fileName, cards);
    // A change file is applied over a table that holds every number already.
    if (fileName.startsWith(QLatin1String("ACD"))
        && !forVellChequeMark(writeFile(site.path() + "ACF0.DAT", false))) {
        state.SkipWithError("the full file could not be imported");
        return;
    }

    // How often, and after how long a pause at most, other events got a turn.
    int eventsDuringImport = 0;
    qint64 longestPauseMs = 0;
    QElapsedTimer sinceLastEvent;
    QTimer ticker;
    // restart() returns the milliseconds since the previous turn and begins the next pause.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++eventsDuringImport;
        longestPauseMs = qMax(longestPauseMs, sinceLastEvent.restart());
    });
    ticker.start(0);
    const BenchRatios::Timing timing(state, fileName.toStdString());
    for (auto _ : state) {
        sinceLastEvent.start();
        if (!forVellChequeMark(path))
            state.SkipWithError("the import failed");
        // The stretch after the last tick counts too: with ticks at 40 and 90 ms and a return at
        // 250 ms, the longest pause is 160 ms. With no tick at all it is the whole import.
        longestPauseMs = qMax(longestPauseMs, sinceLastEvent.elapsed());
    }
    ticker.stop();
    state.counters["records"] = Records;
    state.counters["events_per_import"] = double(eventsDuringImport) / double(state.iterations());
    state.counters["longest_pause_ms"] = double(longestPauseMs);
}

void BM_ImportFullAccountFile(benchmark::State &state)
{
    importFile(state, QStringLiteral("ACF20240615.DAT"), false);
}

void BM_ImportAccountChangeFile(benchmark::State &state)
{
    importFile(state, QStringLiteral("ACD20240615.DAT"), false);
}

void BM_ImportFullCardFile(benchmark::State &state)
{
    importFile(state, QStringLiteral("CCF20240615.DAT"), true);
}

} // namespace

BENCHMARK(BM_ImportFullAccountFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportAccountChangeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFullCardFile)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    constexpr double GoalSeconds = 3.0;
    return BenchRatios::runAndPrint(argc, argv, [] {
        BenchRatios::print("import of 100,000 accounts, full file", "ACF20240615.DAT", "goal", GoalSeconds);
        BenchRatios::print("import of 100,000 accounts, change file", "ACD20240615.DAT", "goal", GoalSeconds);
        BenchRatios::print("import of 100,000 cards, full file", "CCF20240615.DAT", "goal", GoalSeconds);
    });
}
