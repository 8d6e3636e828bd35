/*
 * Prints whole receipts and checks the forms that come out, the events raised, the log and the
 * state in which the device is left. A receipt is handed over with printReceipt; release then sets
 * the start flag, scripts the printer's status words and runs one status tick by hand. With two
 * words, the first meets the tick and the second the read after the first form. formOf turns each
 * printed document into texts and places in millimetres. A failed receipt stops the device, so
 * tests that loop over failures start it again for each case.
 */
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

namespace {

// What one form of a receipt shows: where its cheque pictures start, its
// page text and where that stands, where its end mark stands, in mm.
struct Form
{
    QList<double> pictureTops;
    // Each picture's width and height, and how far its right edge stands
    // inside the page's (negative: past it), in mm.
    QList<QSizeF> pictureSizes;
    QList<double> pictureRoomRight;
    QString pageText;
    // A value of -1 means that the text or mark was not found. It lies far from any expected
    // place, so a missing item fails the comparison.
    double pageTextX = -1;
    double endMark = -1;
    QStringList texts;
};

class NotchReceiptTest : public NotchPrinterFixture
{
protected:
    void SetUp() override
    {
        NotchPrinterFixture::SetUp();
        ASSERT_TRUE(startDevice());
        clearRecords();
    }

    QString chequePicture(int number)
    {
        // The number is padded to four digits, so 1 gives F0001.bmp.
        const QString name = gSettings.ChqImgPath + QStringLiteral("F%1.bmp").arg(number, 4, 10, QLatin1Char('0'));
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawRect(2, 2, 295, 145);
        painter.drawText(QRect(0, 0, 300, 150), Qt::AlignCenter, QStringLiteral("Cheque %1").arg(number));
        // Painting has to be finished before the image is saved.
        painter.end();
        // The format is BMP because the masked copy, through which cheque pictures pass on their
        // way to the form, refuses other kinds.
        image.save(name, "BMP");
        return name;
    }

    // The receipt of an accepted deposit of `cheques` cheques, each with its
    // picture.
    Receipt depositWithPictures(int cheques)
    {
        // The cheque count and the number of pictures are kept equal, and the pictures follow in
        // the order of their numbers.
        Receipt receipt = depositReceipt(cheques);
        for (int i = 1; i <= cheques; ++i)
            receipt.pictures << chequePicture(i);
        return receipt;
    }

    // Releases the receipt and lets the status tick print it; the printer
    // answers the given status words from then on.
    void release(std::initializer_list<UsbStatus::Reply> words = { ScriptedUsbStatus::status(0) })
    {
        // The flag and the status words must both be in place before the tick, which reads the
        // printer and prints in the same call. The tick is called directly, so no test waits for
        // the timer.
        device.printRelease().setBlnStartPrint(true);
        status.script(words);
        device.tmrUserPrinterUSB_Timer();
    }

    static Form formOf(const PrintedDocument &document)
    {
        Form form;
        // A document without pages gives an empty page here, so the loop body, which uses the
        // first page, is not entered. The temporary page lives as long as the loop because items
        // is a data member; through a function returning a reference it would not.
        for (const PrintItem &item : document.pages.value(0).items) {
            const double x = mm(document, item.position.x());
            const double y = mm(document, item.position.y());
            if (item.kind == PrintItem::Kind::Picture) {
                // Rounding to a tenth of a millimetre lets the tops be compared for equality:
                // 54.97 becomes 550 / 10 = 55.0.
                form.pictureTops << qRound(y * 10) / 10.0;
                form.pictureSizes << QSizeF(mm(document, item.size.width()), mm(document, item.size.height()));
                form.pictureRoomRight << mm(document, document.pages[0].sizePixels.width() - item.position.x()
                                                          - item.size.width());
                continue;
            }
            form.texts << item.text;
            // The page text is either "Page 1 of 2" or, on Chinese receipts, "1/1 " with a slash
            // and a trailing space. A text such as "seven days " also ends in a space but has no
            // slash, so it is passed over.
            if (item.text.startsWith(QStringLiteral("Page ")) || item.text.endsWith(QStringLiteral(" "))) {
                if (item.text.contains(QLatin1Char('/')) || item.text.startsWith(QStringLiteral("Page "))) {
                    form.pageText = item.text;
                    form.pageTextX = x;
                }
            }
            // Only a single dot counts, which is the mark a receipt gets at either end place. The
            // longer marks that reports use would leave endMark at -1.
            if (item.text == QStringLiteral("."))
                form.endMark = y;
        }
        return form;
    }
};

TEST_F(NotchReceiptTest, FormsOfAReceiptByItsNumberOfPictures)
{
    struct Case
    {
        int pictures;
        QList<QList<double>> tops; // per form
        QStringList pages;
        QList<double> endMarks;
    };
    // A form takes four pictures in two pairs. Each is 35 mm high, so the second of a pair starts
    // where the first ends: 55 + 35 = 90 and 222 + 35 = 257. Two pictures end at 125 mm, before
    // the mark at 140; a third reaches past it, so the mark moves to 305. The fifth opens a second
    // form at 55.
    const Case cases[] = {
        { 0, { {} }, { QStringLiteral("Page 1 of 1") }, { 140 } },
        { 2, { { 55, 90 } }, { QStringLiteral("Page 1 of 1") }, { 140 } },
        { 3, { { 55, 90, 222 } }, { QStringLiteral("Page 1 of 1") }, { 305 } },
        { 5, { { 55, 90, 222, 257 }, { 55 } }, { QStringLiteral("Page 1 of 2"), QStringLiteral("Page 2 of 2") }, { 305, 140 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pictures);
        clearRecords();
        Receipt receipt = depositWithPictures(c.pictures);
        receipt.exceptionCode = QStringLiteral("4052");
        device.printReceipt(receipt);
        release();
        EXPECT_EQ(events, QStringList { QStringLiteral("ReceiptDelivered") });
        ASSERT_EQ(documents.size(), c.tops.size());
        for (qsizetype i = 0; i < documents.size(); ++i) {
            SCOPED_TRACE(i);
            const Form form = formOf(documents[i]);
            EXPECT_EQ(form.pictureTops, c.tops[i]);
            // Every cheque is printed whole, 75 by 35 mm, on the 80 mm form.
            ASSERT_EQ(form.pictureSizes.size(), c.tops[i].size());
            for (const QSizeF &size : std::as_const(form.pictureSizes)) {
                // The source is 300 by 150 pixels, twice as wide as high, but it is fitted to 75
                // by 35 mm, so the proportions change slightly.
                EXPECT_NEAR(size.width(), 75, 0.2);
                EXPECT_NEAR(size.height(), 35, 0.2);
            }
            for (const double room : std::as_const(form.pictureRoomRight))
                EXPECT_GE(room, 0);
            EXPECT_EQ(form.pageText, c.pages[i]);
            EXPECT_NEAR(form.pageTextX, 50, 0.2);
            EXPECT_NEAR(form.endMark, c.endMarks[i], 0.2);
            // Every form has the head, its bank reference with the exception
            // code once.
            EXPECT_TRUE(form.texts.contains(QStringLiteral("MIV001-4052")));
            EXPECT_TRUE(form.texts.contains(QStringLiteral("123-456789-0")));
            EXPECT_TRUE(form.texts.contains(QStringLiteral("THB12,345.50")));
            EXPECT_EQ(documents[i].paperSize, frmUserPrinterUSB_NOTCH::NotchPaperSize);
            EXPECT_TRUE(QFile::exists(documents[i].outputFile));
        }
        // The receipt is done: the record is cleared and the watch goes on.
        EXPECT_TRUE(device.receiptRecord().accountNumber.isEmpty());
        // The start flag must be down again, or the next tick would take the finished receipt for
        // one still to be printed.
        EXPECT_FALSE(device.printRelease().blnStartPrint());
        EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
        EXPECT_TRUE(logged(QStringLiteral("Receipt Delivered Successfully ...")));
    }
}

TEST_F(NotchReceiptTest, PaperOutAfterTheFirstFormIsAFailureThenPaperEnd)
{
    // Six pictures need two forms, four and two, so the paper can run out between them.
    device.printReceipt(depositWithPictures(6));
    // The tick finds the printer ready and prints the first form; the read after that form reports
    // paper out, and the second is not printed.
    release({ ScriptedUsbStatus::status(0), ScriptedUsbStatus::status(1) });
    EXPECT_EQ(documents.size(), 1);
    EXPECT_EQ(formOf(documents[0]).pageText, QStringLiteral("Page 1 of 2"));
    // The order counts: the receipt's failure is reported before the paper end.
    EXPECT_EQ(events, (QStringList { QStringLiteral("Failure"), QStringLiteral("PaperEnd") }));
    EXPECT_FALSE(device.Working);
    EXPECT_FALSE(device.isPaperAvailable);
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
    EXPECT_EQ(levelOf(QStringLiteral("Receipt Delivered (Partially).....")), QStringLiteral("W"));
    EXPECT_EQ(levelOf(QStringLiteral("CAS Paper Roll Out of Order!")), QStringLiteral("W"));
    EXPECT_TRUE(device.lstFrontDith.isEmpty());
}

TEST_F(NotchReceiptTest, APrinterThatCannotBeReadOrJamsAfterAFormIsAFailureNotADelivery)
{
    // The printer is read after each form: a read that fails (CUPS reports an
    // offline printer so) or a jam tells nothing of a delivery.
    using S = ScriptedUsbStatus;
    struct Case
    {
        const char *name;
        int pictures;
        UsbStatus::Reply afterForm;
        const char *line;
    };
    // With no pictures the bad read follows the only form, when all the paper has already come
    // out. With six it falls between two forms, and the second must then be held back.
    const Case cases[] = {
        { "offline after the only form", 0, S::failedRead(1), "Printer status not read after the form: 0x0001" },
        { "jammed after the only form", 0, S::status(255), "Printer Error Recoverable: 0x0012-0x00FF" },
        { "offline after the first of two forms", 6, S::failedRead(1), "Printer status not read after the form: 0x0001" },
        { "jammed after the first of two forms", 6, S::status(255), "Printer Error Recoverable: 0x0012-0x00FF" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the device stopped, so it has to be started again before a receipt
        // can be printed.
        ASSERT_TRUE(startDevice());
        clearRecords();
        device.printReceipt(depositWithPictures(c.pictures));
        release({ ScriptedUsbStatus::status(0), c.afterForm });
        EXPECT_EQ(events, QStringList { QStringLiteral("Failure") });
        EXPECT_EQ(documents.size(), 1) << "nothing is printed after the failed read";
        EXPECT_EQ(levelOf(QString::fromLatin1(c.line)), QStringLiteral("E")) << logTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(levelOf(QStringLiteral("Receipt Not Delivered: the printer failed")), QStringLiteral("W"));
        // "Receipt Not Delivered" does not contain this text, so the check rules out both the full
        // and the partial delivery entry.
        EXPECT_FALSE(loggedPart(QStringLiteral("Receipt Delivered")));
        EXPECT_FALSE(device.Working);
        EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
        EXPECT_FALSE(device.printRelease().blnStartPrint());
        EXPECT_TRUE(device.lstFrontDith.isEmpty());
    }
}

TEST_F(NotchReceiptTest, ReceiptsAfterNearPaperEndAreCountedAgainstTheAllowance)
{
    struct Case
    {
        int offset;
        int printed; // of five receipts
    };
    // An allowance of 0 stops before the first receipt and 2 lets three through, so the number
    // printed is not simply the allowance plus one. A negative allowance never stops the device
    // here, and all five are printed.
    for (const Case c : { Case { 0, 0 }, Case { 2, 3 }, Case { -1, 5 } }) {
        SCOPED_TRACE(c.offset);
        // The allowance is set before the start, because the start itself already meets near paper
        // end.
        device.NPEOffset = c.offset;
        ASSERT_TRUE(startDevice(4));
        clearRecords();
        int printed = 0;
        // The loop also ends once the device has stopped, so no receipt is handed to a device that
        // no longer works.
        for (int receipt = 0; receipt < 5 && device.Working; ++receipt) {
            device.printReceipt(depositReceipt(0));
            release({ ScriptedUsbStatus::status(4) });
            // removeAll returns how many deliveries it took out, so each is counted once. Other
            // events stay in the list for the check after the loop.
            printed += int(events.removeAll(QStringLiteral("ReceiptDelivered")));
        }
        EXPECT_EQ(printed, c.printed);
        // Near paper end was met at the start only: the ticks say nothing of it.
        EXPECT_FALSE(events.contains(QStringLiteral("NearPaperEnd")));
        EXPECT_EQ(device.Working, c.offset < 0);
        EXPECT_EQ(logged(QStringLiteral("Paper -END- (assumption)")), c.offset >= 0);
    }

    // A receipt with three pictures counts as two.
    device.NPEOffset = -1;
    ASSERT_TRUE(startDevice(4));
    device.printReceipt(depositWithPictures(3));
    release({ ScriptedUsbStatus::status(4) });
    // The receipt is a single form, but its third picture moves the end mark from 140 to 305 mm. A
    // result of 2 also shows that the count starts afresh with the device, since five receipts
    // were printed just before.
    EXPECT_EQ(device.receiptsAfterNearPaperEnd(), 2);
}

TEST_F(NotchReceiptTest, NearPaperEndMetByTheTickIsReportedOnceAndTheReceiptPrinted)
{
    device.NPEOffset = 1;
    device.printReceipt(depositReceipt(0));
    release({ ScriptedUsbStatus::status(4) });
    // The tick reports near paper end first and then goes on to print the waiting receipt.
    EXPECT_EQ(events, (QStringList { QStringLiteral("NearPaperEnd"), QStringLiteral("ReceiptDelivered") }));
    EXPECT_TRUE(device.Working);
    EXPECT_TRUE(device.isPaperAvailable);
    EXPECT_EQ(device.receiptsAfterNearPaperEnd(), 1);
    EXPECT_EQ(levelOf(QStringLiteral("Near Paper End: 0x0012-0x0004")), QStringLiteral("W"));

    // Still near the end at the next tick: no second report.
    clearRecords();
    // No receipt is waiting now, so this tick only reads the status, and the unchanged word must
    // raise no event.
    status.script({ ScriptedUsbStatus::status(4) });
    device.tmrUserPrinterUSB_Timer();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NotchReceiptTest, AStatusLineThatWrapsPrintsEachLineAtFourMillimetres)
{
    Receipt receipt = depositReceipt(0);
    receipt.status = QStringLiteral("Cancelled");
    receipt.reason1 = QStringLiteral("Your cheque(s) will be returned");
    receipt.reason2 = QStringLiteral("to you by registered post within");
    receipt.reason3 = QStringLiteral("seven days");
    device.printReceipt(receipt);
    release();
    ASSERT_EQ(documents.size(), 1);
    QStringList atFour;
    for (const PrintItem &item : documents[0].pages[0].items) {
        // Texts within 0.2 mm of the 4 mm column are collected. The line that starts with the date
        // stands in the same column and is left out, as are empty texts.
        if (item.kind == PrintItem::Kind::Text && std::abs(mm(documents[0], item.position.x()) - 4) < 0.2
            && !item.text.isEmpty() && !item.text.startsWith(QStringLiteral("05Mar")))
            atFour << item.text;
    }
    // The three reasons are joined and wrapped anew instead of being printed one to a line: "to"
    // moves up from the second reason and fills the first line to 34 characters.
    EXPECT_EQ(atFour, (QStringList { QStringLiteral("Your cheque(s) will be returned to"),
                                     QStringLiteral("you by registered post within"), QStringLiteral("seven days ") }));
    EXPECT_TRUE(formOf(documents[0]).texts.contains(QStringLiteral("Cancelled")));
}

TEST_F(NotchReceiptTest, ChineseReceiptDrawsItsStatusAndPageLabelsFromTheLabelFile)
{
    Receipt receipt = depositReceipt(0);
    // Language 2 selects the Chinese form.
    receipt.language = 2;
    receipt.status = QStringLiteral("Cancelled");
    receipt.reason1 = QStringLiteral("Card retained");
    device.printReceipt(receipt);
    release();
    ASSERT_EQ(documents.size(), 1);
    const QStringList &labels = device.chineseLabels();
    const Form form = formOf(documents[0]);
    EXPECT_EQ(form.pageText, QStringLiteral("1/1 "));
    EXPECT_NEAR(form.pageTextX, 60, 0.2);
    const QList<PrintItem> &items = documents[0].pages[0].items;
    // Finds the first item with exactly this text and returns its place in millimetres. A text
    // that was not drawn gives -1 for both, which no expected place comes near.
    const auto drawnAt = [&](const QString &text) {
        for (const PrintItem &item : items) {
            if (item.text == text)
                return QPointF(mm(documents[0], item.position.x()), mm(documents[0], item.position.y()));
        }
        return QPointF(-1, -1);
    };
    // Status line 1 "cancelled" and line 2 "card retained" at their places
    // of the form, given in the forms' 200 dpi dots.
    const QPointF line1 = drawnAt(labels[9]);
    // Dots become millimetres at 25.4 / 200 each: 150 dots are 19.05 mm, and 300 dots are 38.1 mm.
    EXPECT_NEAR(line1.x(), 150 * 25.4 / 200, 0.2);
    EXPECT_NEAR(line1.y(), 300 * 25.4 / 200, 0.2);
    EXPECT_NEAR(drawnAt(labels[10]).y(), 340 * 25.4 / 200, 0.2);
    // 554 dots are about 70.4 mm, to the right of the page number, which starts at 60.
    EXPECT_NEAR(drawnAt(labels[19]).x(), 554 * 25.4 / 200, 0.2);
}

TEST_F(NotchReceiptTest, ChineseReceiptsPrintTheWordsOfTheNotchForms)
{
    struct Case
    {
        const char *status;
        const char *reason;
        QStringList words; // status lines 1 and 2 (with 3)
    };
    // The English status and reason choose the Chinese words. An empty reason draws no second
    // line, so the first case expects a single word.
    const Case cases[] = {
        { "Accepted", "", { QStringLiteral("成功") } },
        { "Cancelled", "Card retained", { QStringLiteral("取消"), QStringLiteral("卡被吞没") } },
        { "Cancelled", "Account closed", { QStringLiteral("取消"), QStringLiteral("账户已关闭") } },
        { "Accepted", "Your cheque(s) will be", { QStringLiteral("成功"), QStringLiteral("支票将于下一个工作日处理") } },
        { "Cancelled", "Others", { QStringLiteral("取消"), QStringLiteral("其他") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.reason);
        clearRecords();
        Receipt receipt = depositReceipt(0);
        receipt.language = 2;
        receipt.status = QString::fromLatin1(c.status);
        receipt.reason1 = QString::fromLatin1(c.reason);
        device.printReceipt(receipt);
        release();
        ASSERT_EQ(documents.size(), 1);
        QStringList drawn;
        for (const QString &text : documents[0].texts()) {
            // Only texts with a character in this Chinese range are kept, so Latin names, amounts
            // and numbers drop out. Trimming removes any padding around the labels before they are
            // compared.
            if (text.trimmed().contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"))))
                drawn << text.trimmed();
        }
        // The status lines, then the page label beside the page number.
        EXPECT_EQ(drawn, c.words + QStringList { QStringLiteral("页") });
    }
}

TEST_F(NotchReceiptTest, APictureThatCannotBePrintedFailsTheReceipt)
{
    const QString png = gSettings.ChqImgPath + QStringLiteral("F0009.png");
    QImage(300, 150, QImage::Format_RGB32).save(png, "PNG");
    // One picture does not exist and the other is not a BMP file, so the masked copy refuses both,
    // each for its own reason.
    for (const QString &picture : { gSettings.ChqImgPath + QStringLiteral("missing.bmp"), png }) {
        SCOPED_TRACE(picture.toStdString());
        ASSERT_TRUE(startDevice());
        clearRecords();
        Receipt receipt = depositReceipt(1);
        receipt.pictures << picture;
        device.printReceipt(receipt);
        // The printer answers well throughout, so the failure can come only from the picture.
        release();
        EXPECT_EQ(events, QStringList { QStringLiteral("Failure") });
        // Not even the head comes out: the receipt fails before any form is printed.
        EXPECT_TRUE(documents.isEmpty());
        EXPECT_FALSE(device.Working);
        // The error is logged twice, first where the copy is refused and then by the printing
        // procedure that needed it.
        EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: BlurImageFile")));
        EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: PrintWithNotch")));
        // With the flag down, a later tick does not try the failed receipt again.
        EXPECT_FALSE(device.printRelease().blnStartPrint());
    }
}

} // namespace
