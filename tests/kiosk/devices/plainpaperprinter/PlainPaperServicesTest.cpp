/*
 * Checks the jobs the plain-paper printer queues for itself: the start-up ticket, the alignment
 * slips and a printed log file. The queue checks read the English queue slot by slot up to
 * WriteSlot(), so they pin both the order and the exact bytes of the entries. The start-up test
 * also lets the engine send its queue and compares what arrived. The last test reaches the printer
 * through the model table instead of the fixture's object.
 */
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "tests/kiosk/devices/plainpaperprinter/PlainPaperFixture.h"

namespace {

class PlainPaperServicesTest : public PlainPaperFixture
{
protected:
    // A file of ordinary lines, with a page mark after the given line counts.
    QString report(const QList<int> &sections)
    {
        // Line numbers start again at 1 in each section, and the mark stands only between
        // sections: { 5, 30 } gives 5 lines, one mark and 30 lines. The local QFile closes on
        // return, so the text is complete on disk before the caller passes the name on.
        const QString name = dir.filePath(QStringLiteral("report.txt"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (qsizetype s = 0; s < sections.size(); ++s) {
            if (s > 0)
                file.write("!-\r\n");
            for (int i = 1; i <= sections.at(s); ++i)
                file.write("line " + QByteArray::number(i) + "\r\n");
        }
        return name;
    }
    QByteArray englishData(int slot) const { return plain->EnglishQueue().at(slot).Data; }

    static QList<QByteArray> starLines()
    {
        QList<QByteArray> lines;
        for (int i = 0; i <= 40; i += 2)
            lines << QByteArray(i, ' ') + "*\r\n";
        return lines;
    }
};

TEST_F(PlainPaperServicesTest, InitQueuesItsOwnTestTicket)
{
    ASSERT_TRUE(plain->init(true));
    EXPECT_TRUE(logged(QStringLiteral("Printer on COM 3@ 230400")));
    EXPECT_TRUE(release.blnStartPrint());
    EXPECT_EQ(plain->PrintEngChn(), 1);

    QList<QByteArray> expected { SerialReceiptPrinter::StartUpCommand,
                                 "Miv CAS Printer\r\nInitialization Successful.\r\n\r\n" };
    // Each of the 21 star lines takes a slot of its own, so the ticket has 2 + 21 + 1 = 24
    // entries.
    expected << starLines() << frmUserPrinterOri::CutEjectCommand;
    ASSERT_EQ(plain->WriteSlot(), expected.size());
    for (int slot = 0; slot < expected.size(); ++slot)
        EXPECT_EQ(englishData(slot), expected.at(slot)) << slot;
    EXPECT_EQ(plain->EnglishQueue().at(int(expected.size()) - 1).CutMark, PrintQueueEntry::LastCut);
    // Only the start-up command goes into the Chinese queue.
    EXPECT_EQ(plain->ChineseQueue().at(0).Data, SerialReceiptPrinter::StartUpCommand);
    EXPECT_TRUE(plain->ChineseQueue().at(1).Data.isEmpty());

    plain->tmrPrinter_Timer(); // the empty presenter
    QSignalSpy delivered(plain.get(), &SerialReceiptPrinter::ReceiptDelivered);
    printAll();
    EXPECT_EQ(delivered.count(), 1);
    EXPECT_EQ(plainEngine->sent, expected);
}

TEST_F(PlainPaperServicesTest, AlignmentSlips)
{
    const QByteArray head = "IMG " + frmUserPrinterOri::AlignmentPicture.toLatin1();
    QList<QByteArray> pattern { head };
    pattern << starLines() << head << frmUserPrinterOri::CutEjectCommand;
    const struct { int which; QList<QByteArray> items; } table[] = {
        { 1, { QByteArray(40, '\n'), frmUserPrinterOri::CutEjectCommand } },
        { 2, pattern },
    };
    openPlain();
    // Starts from a value other than 1, so that the check in the first pass proves AlignCAS sets
    // the channel itself.
    plain->setPrintEngChn(2);
    for (const auto &row : table) {
        ASSERT_TRUE(plain->AlignCAS(row.which));
        EXPECT_EQ(plain->PrintEngChn(), 1);
        EXPECT_TRUE(release.blnStartPrint());
        QList<QByteArray> items;
        for (int slot = 0; slot < plain->WriteSlot(); ++slot) {
            const PrintQueueEntry &e = plain->EnglishQueue().at(slot);
            // An image entry carries a file path in Data, so only its file name is compared and
            // the picture directory does not matter.
            items << (e.isImage() ? "IMG " + QFileInfo(QFile::decodeName(e.Data)).fileName().toLatin1() : e.Data);
        }
        EXPECT_EQ(items, row.items) << row.which;
        EXPECT_EQ(plain->EnglishQueue().at(plain->WriteSlot() - 1).CutMark, PrintQueueEntry::LastCut) << row.which;
    }
}

TEST_F(PlainPaperServicesTest, PrintLogFillsTheLastPage)
{
    // feeds is 23 less the lines of the last section, and -1 where that section has 23 lines or
    // more and gets no fill entry. { 30, 3 } gives 23 - 3 = 20: the count starts again after a
    // page mark.
    const struct { QList<int> sections; int feeds; } table[] = {
        { { 10 }, 13 }, { { 22 }, 1 }, { { 23 }, -1 }, { { 40 }, -1 }, { { 30, 3 }, 20 }, { { 5, 30 }, -1 },
    };
    openPlain();
    for (const auto &row : table) {
        ASSERT_TRUE(plain->PrintLog(report(row.sections)));
        int lines = 0;
        for (const int section : row.sections)
            lines += section;
        const int marks = int(row.sections.size()) - 1;
        const int fill = row.feeds >= 0 ? 1 : 0;
        // No leader before the first line.
        EXPECT_EQ(englishData(0), QByteArray("line 1\r\n"));
        // One slot for each line, each mark, the fill if there is one, and the final cut: { 30, 3
        // } needs 33 + 1 + 1 + 1 = 36.
        ASSERT_EQ(plain->WriteSlot(), lines + marks + fill + 1) << lines;
        if (row.feeds >= 0) {
            EXPECT_EQ(englishData(plain->WriteSlot() - 2), QByteArray(row.feeds, '\n') + "\r\n") << lines;
        }
        // The first section fills slots 0 to first - 1, so its mark's cut sits at index first,
        // slot 30 for { 30, 3 }.
        if (marks) {
            EXPECT_EQ(plain->EnglishQueue().at(row.sections.first()).CutMark, PrintQueueEntry::OrdinaryCut);
        }
        EXPECT_EQ(englishData(plain->WriteSlot() - 1), frmUserPrinterOri::CutEjectCommand);
    }
}

TEST_F(PlainPaperServicesTest, RegisteredAsAModelTheChoiceDoesNotOffer)
{
    const ReceiptPrinterModel &model = receiptPrinterModel(QStringLiteral("Serial Plain Paper Printer"));
    EXPECT_EQ(model.choice, QStringLiteral("Serial Plain Paper Printer"));
    EXPECT_FALSE(model.offered);
    ReceiptPrinter &printer = model.printer();
    EXPECT_EQ(&printer, &frmUserPrinterOri::instance());
    EXPECT_EQ(printer.displayName(), QStringLiteral("Plain-paper serial printer"));
    EXPECT_TRUE(printer.hasPresenter());
}

} // namespace
