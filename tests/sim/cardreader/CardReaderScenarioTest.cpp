/*
 * Feeds scenario text to CardReaderScenario and checks the steps that come out, or the error when
 * a line is wrong. One test walks through the step words and their optional arguments, another
 * makes sure a mistake is reported with its line number. The last loads the scenario files kept in
 * the source tree, so a change to the grammar that breaks one of them shows up here.
 */
#include "sim/cardreader/CardReaderScenario.h"

#include <QDir>
#include <gtest/gtest.h>

using Step = CardReaderScenarioStep;

TEST(CardReaderScenarioTest, ReadsEveryKindOfStep)
{
    // The first line is only a comment and gives no step, so "tracks" is step 0 and "quit" step
    // 15.
    const QString text = QStringLiteral(
        "# a customer who leaves the card\n"
        "tracks %B4000001234567899^TEST/CARD^2912?~;4000001234567899=2912?~;0112?\n"
        "power-on inside\n"
        "wait-for enable 5000\n"
        "insert   # comment after a step\n"
        "insert-at-gate\n"
        "take\n"
        "leave\n"
        "wait 250\n"
        "fault no-ack\n"
        "fault nak eject 2\n"
        "fault bad-crc read -1\n"
        "fault stall 3\n"
        "jam capture\n"
        "clear-faults\n"
        "repeat\n"
        "quit\n");
    QList<Step> steps;
    QString error;
    ASSERT_TRUE(CardReaderScenario::parse(text, &steps, &error)) << error.toStdString();
    ASSERT_EQ(steps.size(), 16);
    EXPECT_EQ(steps[0].kind, Step::Tracks);
    // The tilde parts the tracks; the second keeps its own start and end marks, ";" and "?".
    EXPECT_EQ(steps[0].tracks.track2, QByteArray(";4000001234567899=2912?"));
    EXPECT_EQ(steps[1].position, CardReaderSim::Inside);
    EXPECT_EQ(steps[2].kind, Step::WaitFor);
    EXPECT_EQ(steps[2].command, CardReaderSim::Command::Enable);
    EXPECT_EQ(steps[2].ms, 5000);
    EXPECT_EQ(steps[3].kind, Step::Insert);
    EXPECT_EQ(steps[7].ms, 250);
    EXPECT_EQ(steps[8].fault, CardReaderSim::Fault::NoAck);
    // "fault no-ack" names neither a command nor a count: it then applies to any command, once.
    EXPECT_EQ(steps[8].command, CardReaderSim::Command::Any);
    EXPECT_EQ(steps[8].times, 1);
    EXPECT_EQ(steps[9].command, CardReaderSim::Command::Eject);
    EXPECT_EQ(steps[9].times, 2);
    EXPECT_EQ(steps[10].times, -1);
    EXPECT_EQ(steps[11].fault, CardReaderSim::Fault::StallReply);
    // A number straight after the fault is the count, so "fault stall 3" gives 3 times.
    EXPECT_EQ(steps[11].times, 3);
    EXPECT_EQ(steps[12].fault, CardReaderSim::Fault::Jam);
    EXPECT_EQ(steps[12].command, CardReaderSim::Command::Capture);
    EXPECT_EQ(steps[15].kind, Step::Quit);
}

TEST(CardReaderScenarioTest, WaitsForTheCustomersSignalFile)
{
    QList<Step> steps;
    QString error;
    ASSERT_TRUE(CardReaderScenario::parse(QStringLiteral("wait-for-file demo-run/at-the-slot\n"), &steps, &error))
        << error.toStdString();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].kind, Step::WaitForFile);
    EXPECT_EQ(steps[0].path, QStringLiteral("demo-run/at-the-slot"));
}

TEST(CardReaderScenarioTest, NamesTheLineOfAMistake)
{
    // Wrong words, missing arguments, surplus arguments and words where a number belongs.
    const char *bad[] = { "tracks only~two", "power-on somewhere", "wait", "wait soon", "wait-for nothing",
                          "wait-for-file", "wait-for-file two paths",
                          "fault melt", "fault nak eject twice", "jam", "dance" };
    for (const char *line : bad) {
        QList<Step> steps;
        QString error;
        EXPECT_FALSE(CardReaderScenario::parse(QStringLiteral("power-on\n") + QString::fromLatin1(line), &steps,
                                               &error))
            << line;
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 2:"))) << error.toStdString();
    }
}

TEST(CardReaderScenarioTest, ShippedScenariosAreValid)
{
    QStringList files;
    for (const char *path : { ZARN_SOURCE_DIR "/sim/cardreader/scenarios", ZARN_SOURCE_DIR "/data/demo" }) {
        const QDir folder(QString::fromLatin1(path));
        for (const QString &name : folder.entryList({ QStringLiteral("*.scn") }))
            files << folder.filePath(name);
    }
    // Without this a wrong folder would give an empty list, and the loop below would pass having
    // checked nothing.
    ASSERT_GT(files.size(), 3);
    for (const QString &name : files) {
        QList<Step> steps;
        QString error;
        EXPECT_TRUE(CardReaderScenario::load(name, &steps, &error))
            << name.toStdString() << ": " << error.toStdString();
    }
}
