/*
 * Passes raw scanner messages to DecodingMessages and checks the events raised, the log lines and
 * the state kept on the scanner. The first character tells the kinds apart: "!" carries a number
 * and an argument, "*" pocket states, "|" a codeline and "#" a status word in hex. The events
 * recorder of the fixture lists names in the order raised and has to be cleared between separate
 * checks. Recovery works through a latch that outlasts a message and is freed by init(), so the
 * order of the calls in that test matters.
 */
#include "tests/kiosk/devices/scanner/ScannerTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace {

using frmScannerMessagesTest = ScannerTestFixture;

struct MessageCase
{
    const char *message;
    const char *event; // "" when none is raised
    // An invalid QVariant, written {}, means that the argument is not compared. A null QString
    // still makes a valid QVariant, so the plain "*" row is compared.
    QVariant argument;
};

TEST_F(frmScannerMessagesTest, EachMessageRaisesItsEvent)
{
    // The number counts once a second comma closes it: "!E99,12," gives 12 but "!E99,12" gives 0.
    // A fraction is rounded, 7.5 to 8, and 40000 raises no event. The "#" rows that raise an event
    // have bit 8 set in their last digit, as in 408, 0C and 0A.
    const MessageCase cases[] = {
        { "!E01,7,", "INCOMINGDOC", 7 },
        { "!E04,2,", "EJLOWER", 2 },
        { "!E10,1,", "STORECAPTURE", 1 },
        { "!E25,3,", "ESCROWREADY", 3 },
        { "!E31,5,", "UNEXPECTEDDOCEJECT", 5 },
        { "!E32,3,", "BULKINPLACE", 3 },
        { "!E37,1,", "EJFOLDED", 1 },
        { "!E38,1,", "BINSTATCHG", 1 },
        { "!E45,4,", "LONGDOCTOLOWER", 4 },
        { "!E80,0,", "FSHTOBOX", 0 },
        { "!E94,12,", "MACHOK", 12 },
        { "!E99,12,", "DOCDONE", 12 },
        { "! 99, 12 ,", "DOCDONE", 12 },
        { "!E99,12", "DOCDONE", 0 },
        { "!E99,,", "DOCDONE", 0 },
        { "!E99,7.5,", "DOCDONE", 8 },
        { "!E88,1,", "DEBUGEVT", QStringLiteral("!E88,1,") },
        { "!E09,1,", "", {} },
        { "!E98,1,", "", {} },
        { "!E00,1,", "", {} },
        { "!Exx,1,", "", {} },
        { "!", "", {} },
        { "!E99,40000,", "", {} },
        { "*", "POCKETSTATUS", QString() },
        { "*..!.", "POCKETSTATUS", QStringLiteral("..!.") },
        { "|o123456o024d001t|5|", "CodelineReady", QStringLiteral("|o123456o024d001t|5|") },
        { "#00000408", "Failure", QStringLiteral("#00000408") },
        { "#0000000C", "Failure", QStringLiteral("#0000000C") },
        { "#80000008", "JammedFailure", QStringLiteral("#80000008") },
        { "#00000020", "", {} },
        { "#00000000", "", {} },
        { "#0000000A", "EndOfProcessing", {} },
        { "#G0000408", "Failure", QStringLiteral("#G0000408") },
        { "#0", "", {} },
        { "?", "", {} },
        { "", "", {} },
        { "hello", "", {} },
    };
    for (const MessageCase &c : cases) {
        events.clear();
        scanner->DecodingMessages(QString::fromLatin1(c.message));
        const QString expected = QString::fromLatin1(c.event);
        // The whole list is compared, so a second, unexpected event fails the row as well as a
        // missing one.
        EXPECT_EQ(events.names, expected.isEmpty() ? QStringList {} : QStringList { expected }) << c.message;
        if (!expected.isEmpty() && c.argument.isValid()) {
            EXPECT_EQ(events.arg(expected), c.argument) << c.message;
        }
    }
}

TEST_F(frmScannerMessagesTest, LogLinesOfTheMessageKinds)
{
    LogRecorder log;
    scanner->DecodingMessages(QStringLiteral("|abc|1|"));
    scanner->DecodingMessages(QStringLiteral("#00000020"));
    scanner->DecodingMessages(QStringLiteral("?"));
    scanner->DecodingMessages(QStringLiteral("hello"));
    scanner->DecodingMessages(QStringLiteral("!E99,40000,"));
    // The lines are looked for in the whole record after the last message, so the test fixes
    // neither their order nor which message wrote them.
    EXPECT_TRUE(log.contains(QStringLiteral("Decode Zarn codeline: '|abc|1|'")));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarn status: '#00000020'")));
    EXPECT_TRUE(log.contains(QStringLiteral("HOSTLINE_ERROR!!")));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarn message: '?'")));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarn command reset")));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarn message: 'hello'")));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: DecodingMessages")));
    // Three messages of other kinds came later, yet the text is still that of the "#" message.
    EXPECT_EQ(scanner->StatusStr1, QStringLiteral("#00000020"));
}

TEST_F(frmScannerMessagesTest, StatusWordBytesAreReadFromWhatIsThere)
{
    // Two digits make one byte, the highest byte first.
    EXPECT_EQ(frmScanner::statusWord(QStringLiteral("#0C001008")), 0x0C001008u);
    // Lower case is accepted, and the absent fourth byte counts as 00.
    EXPECT_EQ(frmScanner::statusWord(QStringLiteral("#0c0010")), 0x0C001000u);
    // Seven digits leave a lone 8 for the last byte, which is read as 08 and not as 80.
    EXPECT_EQ(frmScanner::statusWord(QStringLiteral("#0000008")), 0x00000008u);
    // A byte is read up to the first character that is not a hex digit, so "1G" gives 01. In the
    // same way "G0" gives 00, which is why "#G0000408" acts like "#00000408" in the table above.
    EXPECT_EQ(frmScanner::statusWord(QStringLiteral("#1G2H3I4J")), 0x01020304u);
    EXPECT_EQ(frmScanner::statusWord(QStringLiteral("#")), 0u);
}

TEST_F(frmScannerMessagesTest, EndOfBatchCopiesFeederAnd24VoltFlags)
{
    scanner->DecodingMessages(QStringLiteral("#04001008"));
    EXPECT_TRUE(scanner->bZarn_FeederEng);
    EXPECT_TRUE(scanner->bZarn_Miss24V);
    EXPECT_EQ(events.names, QStringList { QStringLiteral("EndOfProcessing") });
    // Both flags follow the latest status word: one without their bits clears them again.
    scanner->DecodingMessages(QStringLiteral("#00000008"));
    EXPECT_FALSE(scanner->bZarn_FeederEng);
    EXPECT_FALSE(scanner->bZarn_Miss24V);
}

TEST_F(frmScannerMessagesTest, RecoveryLatchActsOnceUntilInit)
{
    LogRecorder log;
    scanner->DecodingMessages(QStringLiteral("#80000008"));
    EXPECT_FALSE(scanner->recoveryRequested());
    EXPECT_EQ(log.count(QStringLiteral("Request BackTrace ..")), 0);

    // The last digit C adds bit 4 to the 8 of the message before, and that is what makes the
    // driver ask for recovery.
    scanner->DecodingMessages(QStringLiteral("#8000000C"));
    EXPECT_TRUE(scanner->recoveryRequested());
    scanner->DecodingMessages(QStringLiteral("#8000000C"));
    // The second, identical message finds the latch set and logs no further request, though it
    // still raises JammedFailure.
    EXPECT_EQ(log.count(QStringLiteral("Request BackTrace ..")), 1);

    bool imageMissing = true;
    // The variable is captured by reference, so changing it further down changes the answer
    // without a new function.
    scanner->IsImageNotArrive = [&imageMissing] { return imageMissing; };
    scanner->bZarn_DrumFail = true;
    scanner->DecodingMessages(QStringLiteral("#0000000A"));
    // The list covers the test from its start: three jams, then the end of batch. A missing image
    // and a failed drum raise nothing of their own while the latch is set.
    EXPECT_EQ(events.names, (QStringList { "JammedFailure", "JammedFailure", "JammedFailure", "EndOfProcessing" }));

    // After init the latch is free again: first the missing image, then the drum.
    useSimulatorAt(1); // nothing listens there
    // The connection fails and init() returns false, but it has still freed the latch and cleared
    // bZarn_DrumFail, so the flag is set anew below.
    EXPECT_FALSE(scanner->init());
    EXPECT_FALSE(scanner->recoveryRequested());
    EXPECT_FALSE(scanner->bZarn_DrumFail);
    scanner->bZarn_DrumFail = true;
    events.clear();
    scanner->DecodingMessages(QStringLiteral("#0000000A"));
    scanner->DecodingMessages(QStringLiteral("#0000000A"));
    // With both conditions present the missing image goes first and takes the latch, so the second
    // message is a plain end of processing.
    EXPECT_EQ(events.names, (QStringList { "EndOfImageNotArrive", "EndOfProcessing" }));
    EXPECT_EQ(log.count(QStringLiteral("Request BackTrace ..")), 2);

    // The missing image used up the latch, so it has to be freed again before the drum can be
    // reported.
    EXPECT_FALSE(scanner->init());
    imageMissing = false;
    scanner->bZarn_DrumFail = true;
    events.clear();
    scanner->DecodingMessages(QStringLiteral("#0000000A"));
    scanner->DecodingMessages(QStringLiteral("#0000000A"));
    EXPECT_EQ(events.names, (QStringList { "Failure", "EndOfProcessing" }));
    EXPECT_EQ(events.arg(QStringLiteral("Failure")), QStringLiteral("Stamp Failure: too many tries"));
}

} // namespace
