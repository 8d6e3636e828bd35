/*
 * Checks the receipts of the plain-paper printer twice over: as entries in its English and Chinese
 * queues, and as bytes that reach the fake engine. PrintHead, PrintBMP and Cut fill both queues
 * slot by slot, and the timer ticks then send the chosen language's entries. Values such as the
 * page total, the reference and the status are put in at sending time, so the queue tests see
 * blanks where the engine tests see text. openPlain has to come before the head, and a flush has
 * to separate receipts built in one test.
 */
#include "kiosk/devices/printing/ChineseLabels.h"
#include "kiosk/foundation/TextFunctions.h"
#include "tests/kiosk/devices/plainpaperprinter/PlainPaperFixture.h"

namespace {

// The helpers build the same text that the fixture's items() makes of an entry: the data, a bar,
// then cut mark, kind and field code.
class PlainPaperReceiptTest : public PlainPaperFixture
{
protected:
    // The label is padded to 18 columns before the value, so "Time:" gets 13 blanks and the value
    // starts in column 19. The arg calls bind to the last literal alone, so a percent sign in the
    // value is not touched.
    static QString english(const char *label, const QByteArray &value, int kind, int code)
    {
        return FixWidth(QString::fromLatin1(label), 18, 1) + QString::fromLatin1(value)
            + QStringLiteral("|2 %1 %2").arg(kind).arg(code);
    }
    // Label and value are joined as bytes and read as Latin-1, one character per byte, just as
    // items() does, so the multi-byte labels compare exactly without being decoded.
    static QString chinese(int key, int pad, const QByteArray &value, int code)
    {
        return QString::fromLatin1(ChineseLabels::GetChiLabel(key, pad) + value) + QStringLiteral("|2 1 %1").arg(code);
    }
    static QString entry(const QByteArray &data, int cutMark, int kind, int code)
    {
        return QString::fromLatin1(data) + QStringLiteral("|%1 %2 %3").arg(cutMark).arg(kind).arg(code);
    }
    // The queued line stops before the total number of pages, which is unknown until the receipt
    // is cut. Sending adds it: page 1 of two goes out as this text followed by "2" and a line end.
    static QByteArray englishPageLine(int page) { return "\r\n" + FixWidth(QStringLiteral("Page %1 of ").arg(page), 40, 0).toLatin1(); }
    static QByteArray chinesePageLine(int page) { return "\r\n" + FixWidth(QStringLiteral("%1/").arg(page), 46, 0).toLatin1(); }
};

TEST_F(PlainPaperReceiptTest, EnglishAndChineseHeadsInQueueOrder)
{
    openPlain();
    head(1);
    // The blanks around the account number are trimmed and the date is rewritten from 2026-03-05
    // to 05Mar2026. Entries with codes 4 and 6 to 8 hold a bare label, and code 5 holds the first
    // part of its value; the rest is filled in when they are sent.
    EXPECT_EQ(englishItems(), (QStringList {
                                  QStringLiteral("IMG HeadEn.bmp|2 1 0"),
                                  english("Date:", "05Mar2026\r\n", 1, 0),
                                  english("Time:", "14:03:09\r\n", 1, 0),
                                  english("Account Info:", "123-456789-012\r\n", 1, 0),
                                  entry(QByteArray(18, ' ') + "SOMCHAI JAIDEE\r\n", 2, 1, 0),
                                  english("Customer Ref:", "", 1, 4),
                                  english("Bank ref no:", "07", 1, 5),
                                  english("Cheque accepted:", "", 1, 6),
                                  english("Total Amount:", "", 1, 7),
                                  english("Deposit Status:", "", 1, 8),
                                  QStringLiteral("IMG drawline.bmp|2 1 9"),
                              }));
    // One call of PrintHead fills both queues in step: the same slot holds the same item with the
    // same field code, whichever language was asked for.
    EXPECT_EQ(chineseItems(), (QStringList {
                                  QStringLiteral("IMG HeadCh.bmp|2 1 0"),
                                  chinese(1, 10, "05Mar2026\r\n", 0),
                                  chinese(2, 10, "14:03:09\r\n", 0),
                                  chinese(3, 6, "123-456789-012\r\n", 0),
                                  entry(QByteArray(15, ' ') + "SOMCHAI JAIDEE\r\n", 2, 1, 0),
                                  chinese(4, 6, "", 4),
                                  chinese(5, 2, "07", 5),
                                  chinese(6, 2, "", 6),
                                  chinese(7, 10, "", 7),
                                  chinese(8, 6, "", 8),
                                  QStringLiteral("IMG drawline.bmp|2 1 9"),
                              }));
    // The language passed to the head decides which of the two filled queues is printed.
    EXPECT_EQ(plain->PrintEngChn(), 1);
}

TEST_F(PlainPaperReceiptTest, HolderLineByLengthOfTheName)
{
    // A name over 42 characters once made the indent negative and ended the
    // head there, without the bank reference, the status and the rule.
    const struct { int length; int englishIndent; int printed; } table[] = {
        { 24, 18, 24 }, { 30, 12, 30 }, { 42, 0, 42 }, { 43, 0, 42 }, { 0, 0, 0 },
    };
    openPlain();
    for (const auto &row : table) {
        for (const int language : { 1, 2 }) {
            plain->FlushQ();
            const QString name = QString(row.length, QLatin1Char('N'));
            head(language, false, name);
            const QStringList items = language == 1 ? englishItems() : chineseItems();
            const QString where = QStringLiteral("length %1 language %2").arg(row.length).arg(language);
            // An empty name queues no holder line at all, which leaves 10 entries instead of 11.
            ASSERT_EQ(items.size(), row.length ? 11 : 10) << where.toStdString();
            if (row.length) {
                // In English the indent shrinks so that the line stays within 42 columns: 24
                // letters keep the full 18, 30 letters get 42 - 30 = 12, and 42 get none. Longer
                // names are cut to 42. The Chinese indent stays at 15 for each length.
                const int indent = language == 1 ? row.englishIndent : 15;
                EXPECT_EQ(items.at(4), entry(QByteArray(indent, ' ') + QByteArray(row.printed, 'N') + "\r\n", 2, 1, 0))
                    << where.toStdString();
            }
            // Counting from the end finds the bank reference with or without a holder line: index
            // 6 of 11 entries, index 5 of 10.
            EXPECT_TRUE(items.at(items.size() - 5).endsWith(QStringLiteral("07|2 1 5"))) << where.toStdString();
            EXPECT_EQ(items.last(), QStringLiteral("IMG drawline.bmp|2 1 9")) << where.toStdString();
        }
    }
    EXPECT_FALSE(logged(QStringLiteral("Procedure: PrintHead")));
}

TEST_F(PlainPaperReceiptTest, SevenImagesMakeTwoPagesInTheExactQueueOrder)
{
    openPlain();
    head(1);
    for (int n = 1; n <= 7; ++n)
        plain->PrintBMP(chequeImage(n));
    plain->Cut(0);

    // A head is 11 entries long: two pictures and nine text lines.
    const QStringList firstHead = englishItems().mid(0, 11);
    QStringList expected = firstHead;
    for (int n = 1; n <= 6; ++n)
        expected << QStringLiteral("IMG CHQ%1F.bmp|2 3 10").arg(n);
    // Six pictures fill the page: no feed before its page line and cut, and
    // no reset between the cut and the next head.
    expected << entry(englishPageLine(1), 2, 3, 11) << entry(frmUserPrinterOri::CutEjectCommand, 1, 3, 0);
    // The seventh picture no longer fits on the first page, so the full head is queued again
    // before it.
    expected << firstHead;
    // One picture leaves the second page short, so a feed comes before its page line.
    expected << QStringLiteral("IMG CHQ7F.bmp|2 3 10") << entry("\n\n\r\n", 2, 3, 0);
    // The slot is 11 + 6 + 2 + 11 + 2 = 32: head, six pictures, page line and cut, second head,
    // then picture and feed. ReceiptEndSlot must point at this same entry.
    const int lastPageLine = int(expected.size());
    // The last page line has kind 2 and code 12, where the line of a page in the middle has kind 3
    // and code 11.
    expected << entry(englishPageLine(2), 2, 2, 12) << QStringLiteral("IMG ETailnote.bmp|2 2 0");
    expected << entry(frmUserPrinterOri::CutEjectCommand, 2, 0, 0) << entry("\x1B\x40", 0, 0, 0);
    EXPECT_EQ(englishItems(), expected);
    // The Chinese queue is checked at the same slots, as its page line and tail differ from the
    // English ones while the positions must not.
    EXPECT_EQ(plain->ChineseQueue().at(lastPageLine).Data, chinesePageLine(2));
    EXPECT_EQ(plain->ChineseQueue().at(lastPageLine + 1).Data,
              QFile::encodeName(gSettings.ImgPath + frmUserPrinterOri::ChineseTailPicture));
    EXPECT_EQ(plain->intPage(), 2);
    EXPECT_EQ(plain->ReceiptEndSlot(), lastPageLine);

    QSignalSpy delivered(plain.get(), &SerialReceiptPrinter::ReceiptDelivered);
    printAll();
    EXPECT_EQ(delivered.count(), 1);
    const QByteArray all = plainEngine->allSent();
    // Both pages carry the final total, although the first page line was queued before a second
    // page existed.
    EXPECT_TRUE(all.contains(englishPageLine(1) + "2\r\n"));
    EXPECT_TRUE(all.contains(englishPageLine(2) + "2\r\n"));
    // The repeated head keeps the first head's date and time.
    EXPECT_EQ(all.count("Time:             14:03:09\r\n"), 2);
    EXPECT_EQ(plainEngine->countStartingWith("IMG:" + gSettings.TempPicPath.toUtf8()), 7);
}

TEST_F(PlainPaperReceiptTest, CutAtTheEndOfAPageByThePictures)
{
    // Fewer than three pictures leave room that the feed takes up.
    const struct { int pictures; bool feed; } table[] = { { 0, true }, { 2, true }, { 3, false } };
    openPlain();
    for (const auto &row : table) {
        // Each row expects its page line to say page 1, so the flush must also reset the page
        // count.
        plain->FlushQ();
        head(1);
        for (int n = 1; n <= row.pictures; ++n)
            plain->PrintBMP(chequeImage(n));
        const int before = plain->WriteSlot();
        plain->Cut(0);
        const QStringList cut = englishItems(before);
        // The close is four entries, namely page line, tail picture, cut and reset, with a feed in
        // front when the page is short.
        ASSERT_EQ(cut.size(), row.feed ? 5 : 4) << row.pictures;
        EXPECT_EQ(cut.first() == entry("\n\n\r\n", 2, 3, 0), row.feed) << row.pictures;
        EXPECT_EQ(cut.at(row.feed ? 1 : 0), entry(englishPageLine(1), 2, 2, 12)) << row.pictures;
    }
    // A cut with another count closes the receipt: later cuts queue nothing.
    const int closed = plain->WriteSlot();
    // Cut(2) adds its own four entries, and the two calls after it must add none, hence closed + 4
    // below.
    plain->Cut(2);
    plain->Cut(0);
    plain->Cut(-1);
    EXPECT_EQ(plain->WriteSlot(), closed + 4);
}

// One receipt to print: the transaction values to set, then what the engine must and must not
// receive. Entries in sent are compared whole, those in absent by their beginning.
struct FieldCase
{
    int language;
    const char *reference;
    int cheques;
    const char *status;
    const char *reasons[3];
    QList<QByteArray> sent; // entries sent, among others
    QList<QByteArray> absent; // beginnings of entries never sent
};

TEST_F(PlainPaperReceiptTest, PrintTimeFields)
{
    const QByteArray chi8 = ChineseLabels::GetChiLabel(8, 6);
    const auto chi = [](const char *text) { return ChineseLabels::GetChiStatus(QString::fromLatin1(text)); };
    // English reasons each get a line of their own under the value column, 18 blanks in. Chinese
    // reasons are run together on a single line after 19 blanks.
    const QByteArray label = QByteArray(18, ' ');
    const QByteArray indent = QByteArray(19, ' ');
    const FieldCase table[] = {
        { 1, "INV-42", 3, "Accepted", { "", "", "" },
          { "Customer Ref:     INV-42\r\n", "Cheque accepted:  3\r\n", "Total Amount:     THB1,234.50\r\n",
            "Bank ref no:      07-2116\r\n", "Deposit Status:   Accepted\r\n" },
          {} },
        { 1, "", 0, "Cancelled", { "Card retained", "", "" },
          { "Deposit Status:   Cancelled\r\n" + label + "Card retained\r\n" },
          { "Customer Ref:", "Cheque accepted:", "Total Amount:" } },
        { 1, "INV-42", 3, "Accepted", { "Your cheque(s) will be", "processed on the next", "business day" },
          { "Deposit Status:   Accepted\r\n" + label + "Your cheque(s) will be\r\n" + label + "processed on the next\r\n"
            + label + "business day\r\n" },
          {} },
        { 2, "INV-42", 3, "Accepted", { "Your cheque(s) will be", "processed on the next", "business day" },
          { chi8 + chi("Accepted") + "\r\n" + indent + chi("Your cheque(s) will be") + chi("processed on the next")
                + chi("business day") + "\r\n",
            ChineseLabels::GetChiLabel(6, 2) + "3\r\n", ChineseLabels::GetChiLabel(4, 6) + "INV-42\r\n" },
          {} },
        { 2, "", 0, "Cancelled", { "Card retained", "", "" },
          { chi8 + chi("Cancelled") + "\r\n" + indent + chi("Card retained") + "\r\n" },
          { ChineseLabels::GetChiLabel(4, 6), ChineseLabels::GetChiLabel(6, 2), ChineseLabels::GetChiLabel(7, 10) } },
    };
    openPlain();
    for (const FieldCase &row : table) {
        // A row without reference and cheques must lose those lines altogether, label included; a
        // bare "Total Amount:" would be an error.
        tr.strrefno = QString::fromLatin1(row.reference);
        tr.intttlchq = row.cheques;
        // The amount is held in hundredths: 123450 prints as THB1,234.50.
        tr.curttlamt = row.cheques ? 123450 : 0;
        // The code is joined to the head's "07" when the line is sent, which gives 07-2116.
        deposit.TransExceptionCode = QStringLiteral("2116");
        TransResult.strStatus = QString::fromLatin1(row.status);
        TransResult.strReason1 = QString::fromLatin1(row.reasons[0]);
        TransResult.strReason2 = QString::fromLatin1(row.reasons[1]);
        TransResult.strReason3 = QString::fromLatin1(row.reasons[2]);
        // Entries left from the row before could satisfy this row's sent list or break its absent
        // list.
        plainEngine->sent.clear();
        plain->FlushQ();
        head(row.language);
        plain->Cut(0);
        printAll();

        const std::string where = std::string(row.status) + " language " + std::to_string(row.language);
        for (const QByteArray &bytes : row.sent)
            EXPECT_TRUE(plainEngine->sent.contains(bytes)) << where << ": " << bytes.toStdString();
        for (const QByteArray &prefix : row.absent)
            EXPECT_EQ(plainEngine->countStartingWith(prefix), 0) << where << ": " << prefix.toStdString();
    }
}

TEST_F(PlainPaperReceiptTest, WithoutChequePicturesTheFirstHeadGoesOnAtTheLastPageLine)
{
    TransResult.strStatus = QStringLiteral("Accepted");
    // The head passes this flag on with the receipt, so it must be set before head is called.
    withPictures = false;
    openPlain();
    head(1);
    for (int n = 1; n <= 7; ++n)
        plain->PrintBMP(chequeImage(n));
    plain->Cut(0);
    QSignalSpy delivered(plain.get(), &SerialReceiptPrinter::ReceiptDelivered);
    // The limit of 60 ticks ends the loop even if the queue were never emptied; the delivery count
    // then tells the two cases apart.
    printAll(60);

    EXPECT_EQ(delivered.count(), 1);
    const QList<QByteArray> &sent = plainEngine->sent;
    ASSERT_GE(sent.size(), 5);
    // The rule is the last item of a head, and the final page line must follow it directly. It
    // reads page 1 of 1 although seven pictures were handed over, then tail, cut and reset end the
    // receipt.
    EXPECT_EQ(sent.mid(sent.size() - 5),
              (QList<QByteArray> { "IMG:" + QFile::encodeName(gSettings.ImgPath + frmUserPrinterOri::RulePicture),
                                   "\r\n" + FixWidth(QStringLiteral("Page 1 of 1"), 40, 0).toLatin1() + "\r\n",
                                   "IMG:" + QFile::encodeName(gSettings.ImgPath + frmUserPrinterOri::EnglishTailPicture),
                                   frmUserPrinterOri::CutEjectCommand, QByteArray("\x1B\x40") }));
    EXPECT_EQ(plainEngine->countStartingWith("IMG:" + gSettings.TempPicPath.toUtf8()), 0);
    // A count of one shows that no second page's head was sent.
    EXPECT_EQ(plainEngine->countStartingWith("IMG:" + QFile::encodeName(gSettings.ImgPath + frmUserPrinterOri::EnglishHeadPicture)), 1);
}

TEST_F(PlainPaperReceiptTest, MissingPictureIsLoggedAndPassedOver)
{
    // SetUp wrote this picture, so it is taken away again before the head is queued.
    QFile::remove(gSettings.ImgPath + frmUserPrinterOri::EnglishHeadPicture);
    TransResult.strStatus = QStringLiteral("Accepted");
    openPlain();
    head(1);
    plain->Cut(0);
    QSignalSpy delivered(plain.get(), &SerialReceiptPrinter::ReceiptDelivered);
    QSignalSpy failure(plain.get(), &SerialReceiptPrinter::Failure);
    printAll();
    EXPECT_TRUE(logged(QStringLiteral("Printer picture missing: ") + gSettings.ImgPath + QStringLiteral("HeadEn.bmp")));
    EXPECT_EQ(delivered.count(), 1);
    // A missing picture costs that picture alone: the receipt is still delivered and no printer
    // failure is raised.
    EXPECT_EQ(failure.count(), 0);
    EXPECT_TRUE(plainEngine->sent.first().startsWith("Date:"));
}

TEST_F(PlainPaperReceiptTest, RefusedAccountLineIsLoggedWithoutItsText)
{
    openPlain();
    plain->PrintHead(DepositReceiptOf(deposit, { QStringLiteral("4921 8759 5975 0987"), QString(), QString(),
                                                 QStringLiteral("07"), {} }),
                     false);
    // The head picture, the date and the time go; the account line is refused.
    plainEngine->sendResults = { 0, 0, 0, 7 };
    release.setBlnStartPrint(true);
    for (int i = 0; i < 4; ++i)
        plain->tmrPrinter_Timer();
    // Slots count from 0, so picture, date and time put the account line in slot 3. Its length is
    // 18 for the label, 19 for the number with its blanks and 2 for the line end, 39 in all. The
    // log gives these figures in place of the text, which holds an account number.
    EXPECT_TRUE(logged(QStringLiteral("Print String error code: 7 Slot: 3 Kind: 1 Field: 0 Length: 39")));
    EXPECT_FALSE(logged(QStringLiteral("0987")));
    EXPECT_FALSE(logged(QStringLiteral("4921")));
}

TEST_F(PlainPaperReceiptTest, ImageNotRespondingAbortsOnTheSecondAnswer)
{
    openPlain();
    QSignalSpy failure(plain.get(), &SerialReceiptPrinter::Failure);
    ASSERT_TRUE(plain->PrintImg(gSettings.ImgPath + frmUserPrinterOri::AlignmentPicture, true));
    // The first such answer leaves the entry to be tried again on the next tick; the second in a
    // row raises Failure and stops the printer working.
    plainEngine->sendResults = { PrinterEngine::NotResponding, PrinterEngine::NotResponding };
    plain->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 0);
    plain->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 1);
    EXPECT_FALSE(plain->Working());
}

} // namespace
