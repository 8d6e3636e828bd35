/*
 * Exercises the printer's services beside receipts: printing text files, alignment slips and test
 * prints, reading the status, and splitting names into lines. Most tests compare the English queue
 * right after the call, before any tick has sent from it. PrintLog and AlignCAS start the queue
 * afresh, so slots count from 0 on each call. The fake engine's status decides whether the printer
 * is usable and which state the host is told.
 */
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

#include <QFile>

namespace {

class ServicesTest : public PrinterFixture
{
protected:
    QString report(int lines, int pageMarkAt = -1)
    {
        const QString name = dir.filePath(QStringLiteral("report.txt"));
        QFile file(name);
        // EXPECT and not ASSERT, because the function returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= lines; ++i)
            file.write(i == pageMarkAt ? QByteArray("!-\r\n") : QByteArray("line ") + QByteArray::number(i) + "\r\n");
        return name;
    }
    // The item just before the closing cut.
    QByteArray endFeedItem() const { return printer->EnglishQueue().at(printer->WriteSlot() - 2).Data; }
};

// A printed file takes one leading entry, one entry for each line, an end feed and the closing
// cut, hence lines + 3. From 22 to 23 lines the end feed appears: 22 lines end directly with the
// cut.
TEST_F(ServicesTest, EndFeedOfPrintedFiles)
{
    const struct { int lines; int feeds; } table[] = { { 23, 16 }, { 37, 30 }, { 38, 0 }, { 60, 15 } };
    openPrinter();
    for (const auto &row : table) {
        ASSERT_TRUE(printer->PrintLog(report(row.lines)));
        EXPECT_EQ(endFeedItem(), QByteArray(row.feeds, '\n') + "\r\n") << row.lines;
        EXPECT_EQ(printer->QueueCount(), row.lines + 3) << row.lines;
    }
    ASSERT_TRUE(printer->PrintLog(report(22)));
    EXPECT_EQ(endFeedItem(), QByteArray("line 22\r\n"));
    EXPECT_EQ(printer->EnglishQueue().at(printer->WriteSlot() - 1).Data, frmUserPrinter::CutEjectCommand);
    EXPECT_EQ(printer->EnglishQueue().at(printer->WriteSlot() - 1).CutMark, 0);
    // PrintLog sets the release flag itself, so the file needs no further start.
    EXPECT_TRUE(release.blnStartPrint());
    EXPECT_TRUE(logged(QStringLiteral(" is successfully printed on ")));
}

TEST_F(ServicesTest, PageMarkBecomesAnEjectingPageCut)
{
    openPrinter(0);
    ASSERT_TRUE(printer->PrintLog(report(10, 5)));
    const PrintQueueEntry &mark = printer->EnglishQueue().at(5);
    EXPECT_EQ(mark.Data, frmUserPrinter::CutEjectCommand);
    EXPECT_EQ(mark.CutMark, 1);

    // With the presenter in use the next page waits for the presenter states.
    drain(6);
    EXPECT_EQ(printer->PresenterState(), 1);
    // Six ticks sent slots 0 to 5, the last of them the page cut.
    EXPECT_EQ(printer->ReadSlot(), 6);
}

TEST_F(ServicesTest, LongFileEnlargesTheEnglishQueue)
{
    openPrinter();
    ASSERT_TRUE(printer->PrintLog(report(300)));
    // The 303 entries exceed the usual 256 slots, so the queue is enlarged to the line count plus
    // 11.
    EXPECT_EQ(printer->EnglishQueue().size(), 311);
    EXPECT_EQ(printer->QueueCount(), 303);
}

TEST_F(ServicesTest, PrintLogAfterAChineseReceiptPrintsEnglish)
{
    openPrinter();
    printer->setPrintEngChn(2);
    ASSERT_TRUE(printer->PrintLog(report(3)));
    // PrintLog switches back to English; otherwise the ticks would read the Chinese queue.
    EXPECT_EQ(printer->PrintEngChn(), 1);
    drain();
    EXPECT_TRUE(engine->allSent().contains("line 3\r\n"));
}

TEST_F(ServicesTest, LineTooLongForAnEntryIsLeftOut)
{
    openPrinter();
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With its line end the first line is 256 bytes. It is dropped whole, and the leading entry,
    // "short" and the cut remain.
    file.write(QByteArray(254, 'x') + "\r\nshort\r\n");
    // Closed now so that the buffered bytes are on disk before PrintLog reads them.
    file.close();
    ASSERT_TRUE(printer->PrintLog(name));
    EXPECT_EQ(printer->QueueCount(), 3);
    EXPECT_TRUE(logged(QStringLiteral("Procedure: PutInQ")));
}

// The printer was not opened beforehand: PrintLog opens it, reads the bad status and refuses
// before queuing any line. The slip and the test print refuse in the same way.
TEST_F(ServicesTest, UnusablePrinterQueuesNothing)
{
    engine->status = 0x1;
    EXPECT_FALSE(printer->PrintLog(report(3)));
    // Only the start-up command of the opening is queued.
    EXPECT_EQ(printer->QueueCount(), 1);
    EXPECT_EQ(printer->EnglishQueue().at(0).Data, frmUserPrinter::StartUpCommand);
    EXPECT_EQ(printer->hostState(), 1);
    EXPECT_TRUE(logged(QStringLiteral(" is not successfully printed on ")));
    EXPECT_FALSE(printer->AlignCAS(1));
    EXPECT_FALSE(printer->TestCASPrinter(QStringLiteral("x"), QString()));
}

TEST_F(ServicesTest, GetPrinterStatusOpensThePrinterFirst)
{
    engine->status = 0x4;
    EXPECT_TRUE(printer->GetPrinterStatus());
    EXPECT_EQ(engine->starts, 1);
    EXPECT_EQ(printer->hostState(), 2);
    // Without an answer the status read fails and the ticks stop.
    engine->status = -1;
    EXPECT_FALSE(printer->GetPrinterStatus());
    EXPECT_EQ(printer->hostState(), 3);
    EXPECT_FALSE(printer->tickRunning());
}

TEST_F(ServicesTest, ThePrinterStateTheHostHearsFollowsEachStatusRead)
{
    // The card host hears near paper end only while the printer reports it.
    struct Step
    {
        qint32 status;
        int printerState;
    };
    // Among these values only bit 0x4 gives state 2: 0x24 contains it, 0x20 and 0x8 do not. The
    // order alternates, so a state that stuck would be noticed.
    const Step steps[]
        = { { 0x4, 2 }, { 0x0, 0 }, { 0x24, 2 }, { 0x20, 0 }, { 0x4, 2 }, { 0x8, 0 } };
    for (const Step &step : steps) {
        engine->status = step.status;
        EXPECT_TRUE(printer->GetPrinterStatus());
        EXPECT_EQ(printer->hostState(), step.printerState) << std::hex << step.status;
    }
    // The status tick likewise.
    for (const Step &step : steps) {
        engine->status = step.status;
        printer->tmrPrinter_Timer();
        EXPECT_EQ(printer->hostState(), step.printerState) << "tick " << std::hex << step.status;
    }
}

TEST_F(ServicesTest, AlignmentSlips)
{
    openPrinter();
    ASSERT_TRUE(printer->AlignCAS(1));
    EXPECT_EQ(printer->EnglishQueue().at(0).Data, QByteArray("\x1B\x64\x13"));
    EXPECT_EQ(printer->EnglishQueue().at(1).Data, QByteArray(40, '\n'));
    EXPECT_EQ(printer->EnglishQueue().at(2).Data, frmUserPrinter::CutEjectCommand);
    // The second slip replaces the first, although nothing was sent in between.
    ASSERT_TRUE(printer->AlignCAS(2));
    EXPECT_EQ(printer->EnglishQueue().at(1).Data, QByteArray("Miv CAS Printer\r\nTested printing Successful.\r\n"));
    EXPECT_EQ(printer->QueueCount(), 20);
    EXPECT_TRUE(release.blnStartPrint());
}

TEST_F(ServicesTest, TestPrintWithImageAndLine)
{
    openPrinter();
    ASSERT_TRUE(printer->TestCASPrinter(QStringLiteral("Hello"), QStringLiteral("/tmp/pic.bmp")));
    EXPECT_TRUE(printer->EnglishQueue().at(0).isImage());
    // The path is queued as given, without the masked copy PrintBMP makes. No file is needed,
    // since nothing is sent here.
    EXPECT_EQ(printer->EnglishQueue().at(0).Data, QByteArray("/tmp/pic.bmp"));
    EXPECT_EQ(printer->EnglishQueue().at(1).Data, QByteArray("Hello\r\n"));
    EXPECT_EQ(printer->QueueCount(), 3);
}

TEST_F(ServicesTest, CountFileLinesOfAMissingFileIsZero)
{
    EXPECT_EQ(printer->CountFileLines(dir.filePath(QStringLiteral("none.txt"))), 0);
    EXPECT_TRUE(logged(QStringLiteral("Procedure: CountFileLines")));
}

// SplitAcctHolder cuts anywhere: width 5 leaves four letters and a hyphen on each broken line,
// after 2 blanks of indent. SplitAcctHN breaks at blanks and keeps them at the line end: "AB CDE"
// would need 6 characters, so CDE starts a new line, while FGHIJ fits exactly.
TEST_F(ServicesTest, NameSplitting)
{
    EXPECT_EQ(frmUserPrinter::SplitAcctHolder(QStringLiteral("ABCDEFGHIJ"), 5, 2),
              QStringLiteral("  ABCD-\r\n  EFGH-\r\n  IJ\r\n"));
    EXPECT_EQ(frmUserPrinter::SplitAcctHN(QStringLiteral("AB CDE FGHIJ"), 5, 1),
              QStringLiteral(" AB \r\n CDE \r\n FGHIJ\r\n"));
}

} // namespace
