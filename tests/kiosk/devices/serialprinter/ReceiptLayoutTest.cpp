/*
 * Checks what a deposit receipt looks like in the print queue and in the bytes that reach the
 * engine, and how cheque pictures are masked. A test fills the deposit, opens the printer, queues
 * the receipt with head(), PrintBMP and a cut, and then either reads queue slots or drains the
 * queue into the fake engine. FlushQ after openPrinter drops the start-up command and makes slots
 * count from 0; tests that leave it out find that command first in the output. Language, picture
 * choice and deposit fields have to be set before head() uses them.
 */
#include "kiosk/devices/printing/ChineseLabels.h"
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

#include <QFile>

namespace {


// Adds a filled deposit, a mask file and helpers that turn queue entries into comparable text.
class ReceiptLayoutTest : public PrinterFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it clears the deposit filled below and creates the folder
        // the mask is written to.
        PrinterFixture::SetUp();
        tr.strtm = QStringLiteral("2026-03-05 14:03:09");
        tr.straccno = QStringLiteral("123456789012");
        tr.lngacctype = 1;
        tr.strnar1 = QStringLiteral("SOMCHAI JAIDEE");
        tr.strrefno = QStringLiteral("INV-42");
        tr.strmachid = QStringLiteral("07");
        // Pictures here are plain bytes, not real bitmaps. That is enough because masking works on
        // byte positions and the fake engine records only the path.
        writeFile(gSettings.ImgPath + QStringLiteral("blurcom.bmp"), QByteArray(100, 'M'));
    }

    // The file is closed, and so flushed, when the function returns, so the printer can read it at
    // once. ASSERT_TRUE needs a void function, which is why nothing is returned.
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes a picture of 5000 equal bytes, for example CHQ2F.bmp full of '2'. That is longer than
    // 4242 + 100, so the default mask fits in whole.
    QString chequeImage(int n)
    {
        const QString name = dir.filePath(QStringLiteral("CHQ%1F.bmp").arg(n));
        writeFile(name, QByteArray(5000, char('0' + n)));
        return name;
    }

    // Queues a receipt head from the deposit as it stands now. The account number carries blanks
    // at both ends to show that they are trimmed, and the value "ignored" appears in none of the
    // expected items.
    void head(bool repeat = false, const QString &holder = QStringLiteral("SOMCHAI JAIDEE"))
    {
        printer->PrintHead(DepositReceiptOf(deposit, { QStringLiteral(" 123-456789-012 "), holder,
                                                       QStringLiteral("ignored"), QStringLiteral("07"), {} },
                                            printer->PrintEngChn(), withPictures),
                           repeat);
    }

    // The customer's choice of the cheque pictures on the receipt.
    bool withPictures = true;

    // One line per queued English entry: data (or IMG), cut mark, kind, field code.
    QStringList englishItems(int from = 0) const
    {
        QStringList items;
        // Slots are read straight up to the write slot, so this suits a queue that was flushed and
        // has not wrapped round.
        for (int slot = from; slot < printer->WriteSlot(); ++slot) {
            const PrintQueueEntry &e = printer->EnglishQueue().at(slot);
            const QString data = e.isImage() ? QStringLiteral("IMG") : QString::fromLatin1(e.Data.toHex());
            items << QStringLiteral("%1 %2 %3 %4").arg(data).arg(e.CutMark).arg(e.Kind).arg(e.FieldCode);
        }
        return items;
    }

    // The 13 entries of one page's head, in slots 0 to 12 on the first page. Entries with field
    // code 5, 6, 4 or 8 are queued unfinished and completed by the time they are sent: exception
    // code, cheque count with amount, reference and status. The page entry likewise gets the total
    // later, as the number of pages is unknown while the head is queued.
    static QStringList headItems(const QByteArray &pageText, int pageKind, int pageCode)
    {
        // The fixed 2 is the cut mark shared by all head entries.
        const auto item = [](const QByteArray &bytes, int kind = 1, int code = 0) {
            return QStringLiteral("%1 2 %2 %3").arg(QString::fromLatin1(bytes.toHex())).arg(kind).arg(code);
        };
        return {
            item(QByteArray::fromHex("1B4ABE")),
            item("          123-456789-012\r\n"),
            item("          SOMCHAI JAIDEE\r\n"),
            item(QByteArray::fromHex("1B4A64")),
            item("  05Mar2026 14:03:09          07", 1, 5),
            item(QByteArray::fromHex("1B4A46")),
            item("   ", 1, 6),
            item(QByteArray::fromHex("1B4A50")),
            item("  ", 1, 4),
            item(QByteArray::fromHex("1B4A0A")),
            item(" ", 1, 8),
            item(pageText, pageKind, pageCode),
            item(QByteArray::fromHex("1B4A06")),
        };
    }
};

// The first six and last four digits stay readable and the six between become stars. The masking
// is done while queuing, so the queued English entry already lacks the full number.
TEST_F(ReceiptLayoutTest, ACardNumberIsPrintedMasked)
{
    openPrinter();
    printer->FlushQ();
    printer->PrintHead(DepositReceiptOf(deposit, { QStringLiteral("4921 8759 5975 0987"),
                                                   QStringLiteral("SOMCHAI JAIDEE"), QString(), QStringLiteral("07"), {} }),
                       false);
    const QStringList items = englishItems();
    // Guards the access to item 1 below.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.at(1), QStringLiteral("%1 2 1 0").arg(QString::fromLatin1(QByteArray("          4921 87** **** 0987\r\n").toHex())));
}

// A page takes four images, with a feed entry after the second; the fifth image closes the page
// and starts another head. Six images therefore give four on page 1 and two on page 2.
TEST_F(ReceiptLayoutTest, SixImagesMakeTwoPagesInTheExactQueueOrder)
{
    openPrinter();
    printer->FlushQ();
    head();
    for (int n = 1; n <= 6; ++n)
        printer->PrintBMP(chequeImage(n));
    printer->Cut(0);

    const QString image = QStringLiteral("IMG 2 3 10");
    const QString midPage = QStringLiteral("1df61b64171b4a14 2 0 0");
    const QString cutCommand = QString::fromLatin1(frmUserPrinter::CutEjectCommand.toHex());
    QStringList expected = headItems("Page 1 of ", 2, 12);
    expected << image << image << midPage << image << image;
    // A page cut has mark 1 on both of its entries. The final cut has mark 2, and the entry after
    // it mark 0, which closes the receipt.
    expected << cutCommand + QStringLiteral(" 1 3 0") << QStringLiteral("1b40 1 0 0");
    expected << headItems("Page 2 of ", 3, 11);
    expected << image << image;
    expected << cutCommand + QStringLiteral(" 2 0 0") << QStringLiteral("1b40 0 0 0");
    EXPECT_EQ(englishItems(), expected);
    EXPECT_EQ(printer->intPage(), 2);
    // The end slot is the last entry before the final cut. Here 37 entries are queued: 20 for page
    // 1 and 17 for page 2, so it is slot 34, the sixth image.
    EXPECT_EQ(printer->ReceiptEndSlot(), expected.size() - 3);

    release.setBlnStartPrint(true);
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    drain();
    EXPECT_EQ(delivered.count(), 1);
    const QByteArray all = engine->allSent();
    // The total is filled in on both pages, although page 1 was queued before page 2 existed.
    EXPECT_TRUE(all.contains("Page 1 of 2\r\n"));
    EXPECT_TRUE(all.contains("Page 2 of 2\r\n"));
    // The masked copies are printed, not the scanner's files.
    EXPECT_EQ(engine->countStartingWith("IMG:" + gSettings.TempPicPath.toUtf8()), 6);
}

// Each full page takes 13 head entries, 5 for the images and 2 for the cut. Thirteen pages make
// 260 entries, four more than the ring holds, so the queue has to grow without overwriting the
// unread first head.
TEST_F(ReceiptLayoutTest, LongReceiptOutgrowsTheRingAndLosesNothing)
{
    constexpr int Images = 52; // 13 pages, more entries than the ring's 256 slots
    tr.intttlchq = Images;
    tr.curttlamt = 5200000;
    openPrinter();
    printer->FlushQ();
    head();
    for (int n = 1; n <= Images; ++n)
        printer->PrintBMP(chequeImage(n));
    printer->Cut(0);
    // The first page's head is still queued, next to be read.
    EXPECT_EQ(printer->EnglishQueue().at(printer->ReadSlot() + 1).Data, QByteArray("          123-456789-012\r\n"));

    release.setBlnStartPrint(true);
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    // The tick limit is raised above the default of 500 for this long queue.
    drain(1000);

    EXPECT_EQ(delivered.count(), 1);
    EXPECT_EQ(printer->QueueCount(), 0);
    // Guards the reads of items 1 and 2.
    ASSERT_GT(engine->sent.size(), 2);
    EXPECT_EQ(engine->sent.at(1), QByteArray("          123-456789-012\r\n"));
    EXPECT_EQ(engine->sent.at(2), QByteArray("          SOMCHAI JAIDEE\r\n"));
    // The count line is part of the head, so it appears once a page. Thirteen also shows that the
    // 52nd image, which fills its page exactly, does not start an empty page 14.
    EXPECT_EQ(engine->countStartingWith("   52                THB52,000.00\r\n"), 13);
    EXPECT_EQ(engine->countStartingWith("IMG:"), Images);
    EXPECT_TRUE(engine->allSent().contains("Page 1 of 13\r\n"));
    EXPECT_TRUE(engine->allSent().contains("Page 13 of 13\r\n"));
    EXPECT_EQ(engine->sent.last(), QByteArray::fromHex("1B40"));
}

// The long form of the skip: sending goes from the status block of the first page directly to the
// final cut, however many images were offered.
TEST_F(ReceiptLayoutTest, LongReceiptWithoutChequeImagesSkipsToItsOwnFinalCut)
{
    tr.intttlchq = 52;
    tr.curttlamt = 5200000;
    TransResult.strStatus = QStringLiteral("Accepted");
    openPrinter();
    printer->FlushQ();
    // The customer chose no pictures.
    withPictures = false;
    head();
    for (int n = 1; n <= 52; ++n)
        printer->PrintBMP(chequeImage(n));
    printer->Cut(0);
    release.setBlnStartPrint(true);
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    // Delivery is answered as the printer's holder would: release off, queue emptied. The spy was
    // connected earlier, so it has counted the signal by then.
    QObject::connect(printer.get(), &frmUserPrinter::ReceiptDelivered, printer.get(), [this] {
        release.setBlnStartPrint(false);
        printer->FlushQ();
    });
    drain(1000);

    EXPECT_EQ(delivered.count(), 1);
    EXPECT_EQ(engine->sent.at(1), QByteArray("          123-456789-012\r\n"));
    // One head is sent, where the same receipt with pictures sends 13.
    EXPECT_EQ(engine->countStartingWith("   52                THB52,000.00\r\n"), 1);
    EXPECT_EQ(engine->countStartingWith("IMG:"), 0);
    EXPECT_EQ(engine->sent.at(engine->sent.size() - 2), frmUserPrinter::CutEjectCommand);
    EXPECT_EQ(engine->sent.last(), QByteArray::fromHex("1B40"));
}

TEST_F(ReceiptLayoutTest, ReceiptWithoutImages)
{
    openPrinter();
    printer->FlushQ();
    head();
    printer->Cut(0);
    QStringList expected = headItems("Page 1 of ", 2, 12);
    expected << QString::fromLatin1(frmUserPrinter::CutEjectCommand.toHex()) + QStringLiteral(" 2 0 0")
             << QStringLiteral("1b40 0 0 0");
    EXPECT_EQ(englishItems(), expected);
    EXPECT_EQ(printer->intPage(), 1);
    // With no image the end slot is the last head entry: the head fills slots 0 to 12, and the cut
    // takes 13 and 14.
    EXPECT_EQ(printer->ReceiptEndSlot(), 12);
}

// Compares every entry sent for one receipt, from the start-up command to the closing entry, with
// all late-filled fields in use: 1 + 13 + 2 = 16 entries.
TEST_F(ReceiptLayoutTest, EnglishReceiptAsPrinted)
{
    tr.intttlchq = 3;
    // In hundredths: printed as THB1,234.50.
    tr.curttlamt = 123450;
    deposit.TransExceptionCode = QStringLiteral("2116");
    TransResult.strStatus = QStringLiteral("Accepted");
    // The three reasons are joined and broken into lines again: "processed" moves up from the
    // second reason to the first printed line, and the rest is padded with blanks.
    TransResult.strReason1 = QStringLiteral("Your cheque(s) will be");
    TransResult.strReason2 = QStringLiteral("processed on the next");
    TransResult.strReason3 = QStringLiteral("business day");
    openPrinter();
    head();
    printer->Cut(0);
    release.setBlnStartPrint(true);
    drain();

    const QList<QByteArray> golden {
        frmUserPrinter::StartUpCommand,
        QByteArray::fromHex("1B4ABE"),
        "          123-456789-012\r\n",
        "          SOMCHAI JAIDEE\r\n",
        QByteArray::fromHex("1B4A64"),
        "  05Mar2026 14:03:09          07-2116\r\n",
        QByteArray::fromHex("1B4A46"),
        "   3                THB1,234.50\r\n",
        QByteArray::fromHex("1B4A50"),
        "  INV-42\r\n",
        QByteArray::fromHex("1B4A0A"),
        "            Accepted\r\nYour cheque(s) will be processed\r\non the next business day      ",
        "Page 1 of 1\r\n",
        QByteArray::fromHex("1B4A06"),
        frmUserPrinter::CutEjectCommand,
        QByteArray::fromHex("1B40"),
    };
    EXPECT_EQ(engine->sent, golden);
}

// Sends the same 16 entries from the Chinese queue. Position in the output is the head slot plus
// one, because the start-up command was not flushed.
TEST_F(ReceiptLayoutTest, ChineseReceiptAsPrinted)
{
    TransResult.strStatus = QStringLiteral("Cancelled");
    TransResult.strReason1 = QStringLiteral("Card retained");
    tr.strrefno.clear();
    openPrinter();
    // Has to come before head(), which passes the printer's current language on to the receipt.
    printer->setPrintEngChn(2);
    head();
    printer->Cut(0);
    release.setBlnStartPrint(true);
    drain();

    ASSERT_EQ(engine->sent.size(), 16);
    EXPECT_EQ(engine->sent.at(0), frmUserPrinter::StartUpCommand);
    // An empty field still sends a blank line, so the lines below keep their place.
    EXPECT_EQ(engine->sent.at(7), QByteArray(" \r\n")); // no cheques
    EXPECT_EQ(engine->sent.at(9), QByteArray(" \r\n")); // no reference
    EXPECT_EQ(engine->sent.at(10), QByteArray::fromHex("1B4A05"));
    // The status keeps the 12 leading blanks of the English form, and the reason goes through the
    // label lookup.
    EXPECT_EQ(engine->sent.at(11), QByteArray(12, ' ') + QByteArray::fromHex("1B2130D7D81B2101") + "\r\n"
                                       + ChineseLabels::GetChiStatus(QStringLiteral("Card retained")) + QByteArray(24, ' '));
    EXPECT_EQ(engine->sent.at(12), "1/1 " + QByteArray::fromHex("1BC1311B2130D41B21011B30") + "\r\n");
}

// Three stretches are left out once the status has been sent: the page line, the feed after it and
// the images.
TEST_F(ReceiptLayoutTest, ReceiptWithoutChequeImagesSkipsToTheFinalCut)
{
    TransResult.strStatus = QStringLiteral("Accepted");
    openPrinter();
    printer->FlushQ();
    // The customer chose no pictures.
    withPictures = false;
    head();
    printer->PrintBMP(chequeImage(1));
    printer->PrintBMP(chequeImage(2));
    printer->Cut(0);
    release.setBlnStartPrint(true);
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    // The holder ends the sending of the receipt.
    QObject::connect(printer.get(), &frmUserPrinter::ReceiptDelivered, printer.get(), [this] {
        release.setBlnStartPrint(false);
        // Emptying the queue here also ends drain(), which stops when QueueCount() is 0.
        printer->FlushQ();
    });
    drain(40);

    // After the status block the last image (the entry at the end slot) is
    // dropped, then the final cut follows; no page line, no image is sent.
    EXPECT_EQ(delivered.count(), 1);
    EXPECT_FALSE(engine->allSent().contains("Page"));
    EXPECT_TRUE(engine->countStartingWith("IMG:") == 0);
    EXPECT_EQ(engine->sent.last(), QByteArray::fromHex("1B40"));
    EXPECT_EQ(engine->sent.at(engine->sent.size() - 2), frmUserPrinter::CutEjectCommand);
}

// Cut(2) closes the receipt, and both later cuts leave the write slot alone. CutOnError is refused
// as a whole, so its note is not queued either.
TEST_F(ReceiptLayoutTest, CutAfterAClosingCutIsRefused)
{
    openPrinter();
    printer->FlushQ();
    head();
    printer->Cut(2);
    const int written = printer->WriteSlot();
    printer->Cut(0);
    printer->CutOnError(0);
    EXPECT_EQ(printer->WriteSlot(), written);
    EXPECT_EQ(printer->intPage(), 1);
    EXPECT_EQ(printer->intCutCnt(), 0);
}

// The head ends at slot 12, the note takes 13 and the cut 14 and 15, which leaves the write slot
// at 16.
TEST_F(ReceiptLayoutTest, CutOnErrorAddsTheNoteBeforeTheCut)
{
    openPrinter();
    printer->FlushQ();
    head();
    printer->CutOnError(0);
    EXPECT_EQ(printer->EnglishQueue().at(13).Data,
              QByteArray("\n\nOther documents captured by the machine are not available,\r\n Please refer to bank officer."));
    EXPECT_EQ(printer->WriteSlot(), 16);
}

// A blank holder still takes up a line. A repeated head prints the date of the first head, even
// though the deposit's time has changed in between.
TEST_F(ReceiptLayoutTest, BlankHolderAndRepeatedHeadDate)
{
    openPrinter();
    printer->FlushQ();
    head(false, QStringLiteral("   "));
    EXPECT_EQ(printer->EnglishQueue().at(2).Data, QByteArray(" \r\n"));
    tr.strtm = QStringLiteral("2026-03-06 09:00:00");
    printer->Cut(-1);
    head(true);
    // The first head uses slots 0 to 12 and Cut(-1) uses 13 and 14, so the second head starts at
    // 15. Its date is at 15 + 4 = 19 and its page entry at 15 + 11 = 26.
    EXPECT_EQ(printer->EnglishQueue().at(19).Data, QByteArray("  05Mar2026 14:03:09          07"));
    EXPECT_EQ(printer->EnglishQueue().at(26).Data, QByteArray("Page 2 of "));
    EXPECT_EQ(printer->ChineseQueue().at(26).Data, QByteArray("2/"));
}

// Both language queues are written in step and share one read slot, so the Chinese queue continues
// after the start-up command just as the English one would. Each tick here sends one entry.
TEST_F(ReceiptLayoutTest, ChineseQueueIsReadAtTheSameSlot)
{
    openPrinter();
    printer->setPrintEngChn(2);
    release.setBlnStartPrint(true);
    printer->tmrPrinter_Timer(); // the start-up command is in both queues
    EXPECT_EQ(engine->sent.value(0), frmUserPrinter::StartUpCommand);
    head();
    printer->tmrPrinter_Timer();
    printer->tmrPrinter_Timer();
    EXPECT_EQ(engine->sent.value(2), QByteArray("          123-456789-012\r\n"));
}

// The mask overwrites bytes from offset 4242 on and the length stays the same: 1000 mask bytes
// replace 4242 to 5241, and the source goes on at 5242. The changing letters would show a shifted
// copy.
TEST_F(ReceiptLayoutTest, MaskingByteMap)
{
    QByteArray source(10000, '\0');
    for (int i = 0; i < source.size(); ++i)
        source[i] = char('a' + i % 26);
    const QByteArray mask(1000, 'M');
    writeFile(dir.filePath(QStringLiteral("CHQ9F.bmp")), source);
    writeFile(gSettings.ImgPath + QStringLiteral("blurcom.bmp"), mask);

    const QString out = printer->BlurImageFile(dir.filePath(QStringLiteral("CHQ9F.bmp")));
    EXPECT_EQ(out, gSettings.TempPicPath + QStringLiteral("CHQ9F.bmp"));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray copy = file.readAll();
    ASSERT_EQ(copy.size(), source.size());
    EXPECT_EQ(copy.left(4242), source.left(4242));
    EXPECT_EQ(copy.mid(4242, 1000), mask);
    EXPECT_EQ(copy.mid(5242), source.mid(5242));
}

// The scanner writes its dithered front images into the temporary picture
// folder, where the masked copy goes too.
TEST_F(ReceiptLayoutTest, MaskingAnImageInTheCopyFolderKeepsItsPicture)
{
    // Source and copy have the same path here, so the source has to be read before the copy is
    // opened for writing; otherwise the picture would be emptied.
    const QByteArray source(6000, 's');
    const QString inPlace = gSettings.TempPicPath + QStringLiteral("SIM000001.front.bmp");
    writeFile(inPlace, source);
    writeFile(gSettings.ImgPath + QStringLiteral("blurcom.bmp"), QByteArray(100, 'M'));

    EXPECT_EQ(printer->BlurImageFile(inPlace), inPlace);
    QFile file(inPlace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray copy = file.readAll();
    EXPECT_EQ(copy.size(), source.size());
    EXPECT_EQ(copy.count('M'), 100);
    EXPECT_EQ(copy.left(4242), source.left(4242));
}

// The mask is clipped to the end of the source. A source of 4300 bytes has 4300 - 4242 = 58 bytes
// left to cover, one of 4242 has none, and an empty mask changes nothing.
TEST_F(ReceiptLayoutTest, MaskingEdges)
{
    const struct { int sourceSize; int maskSize; int masked; } table[] = {
        { 4200, 100, 0 }, { 4242, 100, 0 }, { 4300, 100, 58 }, { 6000, 0, 0 }, { 6000, 50, 50 },
    };
    for (const auto &row : table) {
        writeFile(dir.filePath(QStringLiteral("SRC.bmp")), QByteArray(row.sourceSize, 's'));
        writeFile(gSettings.ImgPath + QStringLiteral("blurcom.bmp"), QByteArray(row.maskSize, 'M'));
        QFile file(printer->BlurImageFile(dir.filePath(QStringLiteral("SRC.bmp"))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray copy = file.readAll();
        EXPECT_EQ(copy.size(), row.sourceSize);
        // The source holds only 's', so each 'M' counted came from the mask.
        EXPECT_EQ(copy.count('M'), row.masked) << row.sourceSize << " " << row.maskSize;
    }
}

// A picture that cannot be masked is left out rather than printed unmasked. The failure is logged,
// an empty path is returned, and the receipt is still cut and delivered.
TEST_F(ReceiptLayoutTest, MissingMaskOrSourcePrintsNoImage)
{
    openPrinter();
    printer->FlushQ();
    head();
    QFile::remove(gSettings.ImgPath + QStringLiteral("blurcom.bmp"));
    printer->PrintBMP(chequeImage(1));
    EXPECT_TRUE(logged(QStringLiteral("Procedure: BlurImageFile")));
    EXPECT_FALSE(QFile::exists(gSettings.TempPicPath + QStringLiteral("CHQ1F.bmp")));
    EXPECT_TRUE(printer->BlurImageFile(dir.filePath(QStringLiteral("none.bmp"))).isEmpty());
    printer->Cut(0);

    release.setBlnStartPrint(true);
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    drain();
    EXPECT_EQ(delivered.count(), 1);
    EXPECT_TRUE(engine->countStartingWith("IMG:") == 0);
}

} // namespace
