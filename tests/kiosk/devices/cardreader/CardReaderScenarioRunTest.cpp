/*
 * Plays scripted customers against the reader, twice with a runner on the fixture's simulator and
 * once with the simulator as a program of its own. A script is parsed into steps, and the runner
 * starts before the reader's init so that it is already waiting when the enable command comes.
 * From then on the test follows the reader's signals while the event loop moves both sides.
 */
#include "tests/kiosk/devices/cardreader/CardReaderFixture.h"

#include "sim/cardreader/CardReaderScenarioRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace {
// The tracks are separated by ~. The two waits tie inserting and taking the card to the reader's
// own commands, so the script depends on no fixed delays.
const QString CustomerScenario = QStringLiteral("tracks %B4000001234567899^TEST/CARD^2912?~;4000001234567899=2912?~;0112?\n"
                                                "wait-for enable\n"
                                                "insert\n"
                                                "wait-for eject\n"
                                                "take\n");
}

TEST_F(CardReaderFixture, ScenarioPlaysACustomerAgainstTheReader)
{
    QList<CardReaderScenarioStep> steps;
    QString error;
    ASSERT_TRUE(CardReaderScenario::parse(CustomerScenario, &steps, &error)) << error.toStdString();
    CardReaderScenarioRunner runner(sim, steps);
    runner.start();
    ASSERT_TRUE(reader->init());
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardTaken")));
    EXPECT_EQ(tracks.value(1), QStringLiteral(";4000001234567899=2912?"));
    EXPECT_TRUE(waitUntil([&] { return runner.finished(); }, Limit));
}

TEST_F(CardReaderFixture, CardWaitsUntilTheCustomerIsAtTheSlot)
{
    const QString signal = site.path() + QStringLiteral("at-the-slot");
    QList<CardReaderScenarioStep> steps;
    QString error;
    ASSERT_TRUE(CardReaderScenario::parse(QStringLiteral("tracks a~b~c\nwait-for-file ") + signal
                                              + QStringLiteral("\ninsert\n"),
                                          &steps, &error))
        << error.toStdString();
    CardReaderScenarioRunner runner(sim, steps);
    runner.start();
    ASSERT_TRUE(reader->init());
    // Long enough for the reader to come up with its short link times, so the missing card is due
    // to the script's wait and not to a slow start.
    waitFor(300);
    EXPECT_FALSE(runner.finished());
    EXPECT_FALSE(events.contains(QStringLiteral("CardInPosition")));

    QFile file(signal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty, as its existence alone is the signal.
    file.close();
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardInPosition")));
    EXPECT_TRUE(runner.finished());
    // The signal is used up, so a repeated scenario waits for the next one.
    EXPECT_FALSE(QFile::exists(signal));
}

TEST_F(CardReaderFixture, TheProgramServesTheSitesComPort)
{
    const QString scenarioFile = site.path() + QStringLiteral("customer.scn");
    QFile file(scenarioFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // After the card is taken the program stays up until entry is enabled again, which the
    // transactionEnd call below brings about; only then does it quit.
    file.write((CustomerScenario + QStringLiteral("wait-for enable\nquit\n")).toUtf8());
    file.close();

    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cardreader-sim"),
                  { QStringLiteral("--scenario"), scenarioFile, QStringLiteral("--site"), site.path(),
                    QStringLiteral("--com"), QStringLiteral("2") });
    ASSERT_TRUE(program.waitForStarted(Limit));
    QByteArray output;
    // The port may be opened only once the program has announced it. Output is gathered piece by
    // piece, because the text can arrive split over several reads.
    ASSERT_TRUE(waitUntil([&] {
        output += program.readAllStandardOutput();
        return output.contains("reader on ");
    }, Limit)) << program.readAllStandardError().constData();

    // The index counts from zero, so 1 is the COM2 given to the program.
    reader->setPortIndex(1);
    ASSERT_TRUE(reader->init()) << reader->portDevice().toStdString();
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardTaken")));
    reader->transactionEnd();
    EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, Limit));
    EXPECT_EQ(program.exitCode(), 0);
    // Adds what was printed up to the exit, so that the check for the card number covers the whole
    // of standard output.
    output += program.readAllStandardOutput();
    EXPECT_FALSE(output.contains("4000001234567899"));
}
