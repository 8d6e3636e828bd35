/*
 * Prints deposit receipts on the USB printer device against a scripted status, a fake queue and a
 * settable clock, then inspects the documents that come out. On the usual path a test fills the
 * deposit and the device's picture list, hands both over with PrintHead(), gives the print
 * release, and one tick of the status poll prints the receipt. PrintWithNotch() is the second path
 * and prints at once, without release or tick. Either way the outcome is one ReceiptDelivered or
 * one Failure signal. Deposit, situation, picture list and recorded documents live on between
 * prints in a test, so loops over several cases clear or overwrite what the next case depends on.
 */
#include "kiosk/controller/engine/DepositReceipt.h"
#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "kiosk/devices/printing/UsbLabelFile.h"
#include "kiosk/devices/printing/UsbReceiptLayout.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/Clock.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>

namespace {

// Adds a started device, an empty deposit and a delivery counter to the printer fixture.
class UsbReceiptTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        ASSERT_TRUE(startDevice());
        // The counter is read right after a print returns, so the signal has to arrive within the
        // print call and not through a later event loop.
        QObject::connect(&device, &frmUserPrinterUSB::ReceiptDelivered, &receiver, [this] {
            ++delivered;
            device.FlushQ();
        });
        deposit = Deposit {};
        ClearTrans(deposit);
        ClearTransResult(deposit);
        context = ReceiptSituation {};
        context.holderName = QStringLiteral("SOMCHAI JAIDEE");
        // The cut-off is 15:30 in both the global settings and the receipt's situation, so the two
        // cannot disagree; the wording tests are built around this time.
        gSettings.CutOffHour = context.cutOffHour = 15;
        gSettings.CutOffMinute = context.cutOffMinute = 30;
        // Drops whatever the start produced, so documents and log lines in a test come from its
        // own prints.
        documents.clear();
        logLines.clear();
    }

    void TearDown() override
    {
        UsbPrinterFixture::TearDown();
    }

    // An accepted deposit of `cheques` cheques, each with a picture.
    void acceptedDeposit(int cheques, const QString &startTime = QStringLiteral("2024-03-05 10:15:00"))
    {
        // The pictures are appended further down, not replaced, so a repeated call relies on the
        // previous print having emptied the list. The language and the picture choice in the
        // deposit are left as they are.
        recordHead(QStringLiteral("123-456789-0"), QStringLiteral("SAVINGS ACCOUNT"));
        deposit.tr.intttlchq = cheques;
        // The amount is in cents: 1234550 is printed as THB12,345.50.
        deposit.tr.curttlamt = 1234550;
        deposit.tr.strrefno = QStringLiteral("0812345678");
        // This start time decides the cut-off wording only; the date and time printed in the head
        // come from the clock in recordHead().
        deposit.tr.strtm = startTime;
        deposit.TransResult.strStatus = QStringLiteral("Accepted");
        for (int i = 1; i <= cheques; ++i)
            device.lstFrontDith << chequePicture(i);
    }

    QString chequePicture(int number)
    {
        // The number is padded to four digits, so cheque 1 becomes F0001.bmp. The same number
        // overwrites the earlier file, which is harmless between prints.
        const QString name = gSettings.ChqImgPath + QStringLiteral("F%1.bmp").arg(number, 4, 10, QLatin1Char('0'));
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawRect(5, 5, 589, 289);
        painter.drawText(QRect(0, 0, 600, 300), Qt::AlignCenter, QStringLiteral("Cheque %1").arg(number));
        // Painting has to be finished before the image is written to disk.
        painter.end();
        image.save(name, "BMP");
        return name;
    }

    // The head as the controller records it when the receipt's road is
    // decided.
    void recordHead(const QString &account, const QString &acctName = QString())
    {
        deposit.receiptHead = ReceiptHead { account, acctName, QString(), QStringLiteral("MIV001"),
                                            Clock::instance().now() };
    }

    // The deposit's receipt, handed to the printer and released.
    void print()
    {
        // The receipt is built from deposit and context at this moment, so a test must make its
        // changes to them before calling print().
        device.PrintHead(DepositReceipt(deposit, context), false);
        device.printRelease().setBlnStartPrint(true);
        // One good status for the one tick that follows: the tick prints only if the release is
        // set and the printer could be read.
        status.script({ ScriptedUsbStatus::status(0) });
        device.tmrUserPrinterUSB_Timer();
    }

    static QStringList pageLines(const PrintedDocument &document)
    {
        QStringList lines;
        // Finds English page lines only; the Chinese form "1/2 页" has to be looked up separately.
        for (const QString &line : document.texts()) {
            if (line.startsWith(QStringLiteral("Page ")))
                lines << line;
        }
        return lines;
    }

    // Pictures drawn at the size of a picture on the last page, in order.
    static int picturesOn(const PrintedDocument &document) { return document.pictureCount(); }

    // Kept for the whole test, so a field changed for one print still holds for the next unless it
    // is set again.
    Deposit deposit;
    // Where the customer is, as the controller hands it to the receipt.
    ReceiptSituation context;
    int delivered = 0;
};

TEST_F(UsbReceiptTest, ThirteenPicturesGiveThreeJobsWithTheTailNoteOnTheLast)
{
    // A page takes six cheque pictures, so 13 are split into 6 + 6 + 1, and each page is a print
    // job of its own.
    acceptedDeposit(13);
    print();
    ASSERT_EQ(delivered, 1);
    ASSERT_EQ(documents.size(), 3);
    const QStringList pages[] = { { QStringLiteral("Page 1 of 3") }, { QStringLiteral("Page 2 of 3") },
                                  { QStringLiteral("Page 3 of 3") } };
    // head picture + cheque pictures (+ tail note on the last page)
    const int pictures[] = { 1 + 6, 1 + 6, 1 + 1 + 1 };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The number of pages is already known while the first job is drawn, since "of 3" stands
        // on every one of them.
        EXPECT_EQ(pageLines(documents[i]), pages[i]);
        EXPECT_EQ(picturesOn(documents[i]), pictures[i]);
        EXPECT_EQ(documents[i].paperSize, 11);
        EXPECT_TRUE(documents[i].texts().contains(QStringLiteral("Account Number:  123-456789-0")));
        EXPECT_TRUE(QFile::exists(documents[i].outputFile));
    }
    // The outcome wording is on the first page only.
    EXPECT_TRUE(documents[0].texts().contains(QStringLiteral("Accepted for credit subject to final")));
    EXPECT_FALSE(documents[1].texts().contains(QStringLiteral("Accepted for credit subject to final")));
    // The page line ends at the right edge.
    for (const PrintItem &item : documents[2].pages.last().items) {
        // That the line exists was checked in the loop above; here only its position matters, and
        // its left edge plus its width must equal the page width.
        if (item.text == QStringLiteral("Page 3 of 3")) {
            EXPECT_EQ(item.position.x() + item.size.width(), documents[2].pages.last().sizePixels.width());
        }
    }
    EXPECT_TRUE(device.receipt().withPictures) << "the printed receipt is forgotten";
    // The release is used up by a successful print too, while the poll timer keeps running for the
    // next receipt.
    EXPECT_FALSE(device.printRelease().blnStartPrint());
    EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
    EXPECT_TRUE(logged(QStringLiteral("Receipt Delivered...")));
    // The deposit started at 10:15, before the 15:30 cut-off.
    EXPECT_TRUE(logged(QStringLiteral("CAS - BEFORE CUT OFF")));

    // A receipt a person can look at.
    const QString folder = QProcessEnvironment::systemEnvironment().value(
        QStringLiteral("ZARN_RECEIPT_PNG"), QDir::tempPath() + QStringLiteral("/zarn-receipts"));
    QDir().mkpath(folder);
    for (int i = 0; i < documents.size(); ++i) {
        const QList<QImage> images = documents[i].toImages();
        // Each document holds a single page, so it must give exactly one image.
        ASSERT_EQ(images.size(), 1);
        EXPECT_GT(images[0].height(), 1000);
        EXPECT_LT(images[0].height(), 4000);
        EXPECT_TRUE(images[0].save(QDir(folder).filePath(QStringLiteral("receipt-page%1.png").arg(i + 1))));
    }
    std::cout << "Receipt pages written to " << folder.toStdString() << std::endl;
}

TEST_F(UsbReceiptTest, FullPagesAreNotFollowedByAnEmptyOne)
{
    // Pairs of cheques and expected jobs: 6 and 12 fill their last page exactly and must not open
    // another, while the seventh picture needs a second page.
    const std::pair<int, int> cases[] = { { 6, 1 }, { 12, 2 }, { 7, 2 } };
    for (const auto &[cheques, jobs] : cases) {
        documents.clear();
        acceptedDeposit(cheques);
        print();
        EXPECT_EQ(documents.size(), jobs) << cheques;
        // arg() replaces both places of %1, so two jobs give "Page 2 of 2" for the last document.
        EXPECT_EQ(pageLines(documents.last()),
                  QStringList { QStringLiteral("Page %1 of %1").arg(jobs) });
    }
}

TEST_F(UsbReceiptTest, WithoutPicturesTheReceiptIsOnePage)
{
    struct Case
    {
        const char *name;
        bool withImages;
        int cheques;
        bool listFilled;
    };
    // Each case takes away one of the three things pictures need: the customer's wish, a filled
    // list and a cheque count above zero.
    const Case cases[] = {
        { "customer chose no pictures", false, 3, true },
        { "empty list", true, 3, false },
        { "no cheques", true, 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        documents.clear();
        acceptedDeposit(c.cheques);
        // With no cheques acceptedDeposit() adds no picture, so one is put in by hand to show that
        // the count of zero wins over a filled list.
        if (c.cheques == 0)
            device.lstFrontDith << chequePicture(1);
        // The opposite case: three cheques are counted, but the list filled a moment ago is
        // emptied.
        if (!c.listFilled)
            device.lstFrontDith.clear();
        // Set in every round, because the deposit would otherwise keep the value of the case
        // before.
        deposit.PrintChequeImages = c.withImages;
        print();
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(pageLines(documents[0]), QStringList { QStringLiteral("Page 1 of 1") });
        EXPECT_EQ(documents[0].pictureCount(), 2); // head and tail note
    }
}

TEST_F(UsbReceiptTest, CutOffWordingBoundary)
{
    struct Case
    {
        const char *start;
        bool after;
    };
    // 15:30:00 itself already counts as late and 15:29:59 does not. 16:05 and 14:45 catch a
    // comparison that looks at the minutes alone: 5 is below 30 yet late, 45 is above 30 yet in
    // time. The evening before is late as well.
    const Case cases[] = {
        { "2024-03-05 15:30:00", true },  { "2024-03-05 15:29:59", false }, { "2024-03-05 16:05:00", true },
        { "2024-03-05 14:45:00", false }, { "2024-03-04 23:59:00", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        documents.clear();
        logLines.clear();
        acceptedDeposit(0, QString::fromLatin1(c.start));
        print();
        ASSERT_EQ(documents.size(), 1);
        const QStringList lines = documents[0].texts();
        if (c.after) {
            // The sentence is drawn as two texts and compared exactly, so the line break and the
            // missing space after "clearing." are part of the expectation.
            EXPECT_TRUE(lines.contains(QStringLiteral("Late for today's clearing.Accepted for")));
            EXPECT_TRUE(lines.contains(QStringLiteral("credit subject to final verification.")));
            EXPECT_TRUE(logged(QStringLiteral("CAS - AFTER CUT OFF")));
        } else {
            EXPECT_TRUE(lines.contains(QStringLiteral("Accepted for credit subject to final")));
            EXPECT_TRUE(lines.contains(QStringLiteral("verification.")));
            EXPECT_TRUE(logged(QStringLiteral("CAS - BEFORE CUT OFF")));
        }
    }
}

TEST_F(UsbReceiptTest, RetainedChequesAndExceededLimitLines)
{
    // All four combinations are run, because the retained cheques and the exceeded limit must each
    // add their lines without influencing the other.
    for (const int captured : { 0, 1 }) {
        for (const int prevState : { 85, 86 }) {
            documents.clear();
            context.retainedDocuments = captured;
            context.previousState = CustomerState(prevState);
            acceptedDeposit(0);
            print();
            ASSERT_EQ(documents.size(), 1);
            const QStringList lines = documents[0].texts();
            EXPECT_EQ(lines.contains(QStringLiteral("Uncollected cheque(s) have been retained.")), captured > 0);
            EXPECT_EQ(lines.contains(QStringLiteral("Please contact the bank.")), captured > 0);
            // indexOf() gives -1 when the line is absent, which is the expected result for state
            // 85.
            const qsizetype exceed = lines.indexOf(QStringLiteral("Transaction exceed limit."));
            EXPECT_EQ(exceed >= 0, prevState == 86);
            if (exceed >= 0) {
                // The limit notice stands directly above the acceptance wording and does not
                // replace it.
                EXPECT_EQ(lines[exceed + 1], QStringLiteral("Accepted for credit subject to final"));
            }
        }
    }
}

TEST_F(UsbReceiptTest, HeadLinesOfADeposit)
{
    acceptedDeposit(2);
    deposit.tr.curttlamt = 1234550;
    deposit.TransResult.strReason1 = QStringLiteral("Amount corrected");
    print();
    ASSERT_EQ(documents.size(), 1);
    const QStringList lines = documents[0].texts();
    // Order, blank lines and padding all count. Values start at column 17: "Date:" is 5 characters
    // plus 12 spaces, "Account Number:" 15 plus 2, and continuation lines begin with 17 spaces.
    // The time is the head's 10:15:30 from the clock, not the deposit's start at 10:15:00.
    const QStringList expected = {
        QString(),
        QStringLiteral("Date:            05Mar2024"),
        QStringLiteral("Time:            10:15:30"),
        QStringLiteral("Account Name:    SOMCHAI JAIDEE"),
        QStringLiteral("Account Number:  123-456789-0"),
        QStringLiteral("                 SAVINGS ACCOUNT"),
        QStringLiteral("Contact No:      0812345678"),
        QStringLiteral("Cheque accepted: 2"),
        QStringLiteral("Total Amount:    THB12,345.50"),
        QStringLiteral("Deposit Status:  Accepted"),
        QStringLiteral("                 Amount corrected"),
        QString(),
        QStringLiteral("Accepted for credit subject to final"),
    };
    // Only the front of the text list is compared; what follows the first acceptance line is left
    // to other tests.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // The transaction's own outcome is not rewritten by the print.
    EXPECT_EQ(deposit.TransResult.strReason1, QStringLiteral("Amount corrected"));
}

TEST_F(UsbReceiptTest, AReprintLooksLikeTheFirstPrint)
{
    acceptedDeposit(0);
    deposit.TransResult.strReason1 = QStringLiteral("Reason");
    print();
    device.PrintHead(DepositReceipt(deposit, context), true);
    print();
    // The documents are not cleared in between, so both prints can be compared text by text.
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].texts(), documents[1].texts());
}

TEST_F(UsbReceiptTest, ACardNumberIsPrintedMasked)
{
    recordHead(QStringLiteral("4921 8759 5975 0987"));
    // The number is masked when the receipt is handed over, so no print is needed to see it. The
    // first six and last four digits and the spaces stay: 4921 8759 5975 0987 becomes 4921 87**
    // **** 0987. The shorter account number with dashes passes unchanged.
    device.PrintHead(DepositReceipt(deposit, context), false);
    EXPECT_EQ(device.receiptHead().HeadAccNo, QStringLiteral("4921 87** **** 0987"));
    recordHead(QStringLiteral("123-456789-0"));
    device.PrintHead(DepositReceipt(deposit, context), false);
    EXPECT_EQ(device.receiptHead().HeadAccNo, QStringLiteral("123-456789-0"));
}

TEST_F(UsbReceiptTest, CancelledDepositWithAnInvalidAccount)
{
    recordHead(QStringLiteral("123-456789-0"));
    deposit.TransResult.strStatus = QStringLiteral("Cancelled");
    deposit.TransResult.strReason1 = QStringLiteral("Invalid account");
    // A picture lies in the list, yet the receipt below carries two pictures only, the head and
    // the tail note, on a single page.
    device.lstFrontDith << chequePicture(1);
    queue.jobs[ReceiptPrinterName] = 1; // no wait for the queue
    print();
    ASSERT_EQ(delivered, 1);
    ASSERT_EQ(documents.size(), 1);
    const QStringList lines = documents[0].texts();
    // The texts are matched whole, so the space before the full stop and the one at the end belong
    // to them.
    EXPECT_TRUE(lines.contains(QStringLiteral("Account number invalid .Please contact ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("the bank for assistance.")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Accepted for credit subject to final")));
    EXPECT_EQ(documents[0].pictureCount(), 2);
    EXPECT_EQ(pageLines(documents[0]), QStringList { QStringLiteral("Page 1 of 1") });
    // The outcome stays what the transaction decided.
    EXPECT_EQ(deposit.TransResult.strStatus, QStringLiteral("Cancelled"));
    EXPECT_EQ(deposit.TransResult.strReason1, QStringLiteral("Invalid account"));
    // The queue records its calls as verb and printer name; none of them may have asked for the
    // number of jobs.
    EXPECT_EQ(queue.calls.count(QStringLiteral("Jobs:") + ReceiptPrinterName), 0);
}

TEST_F(UsbReceiptTest, RetainedCardLines)
{
    acceptedDeposit(0);
    deposit.TransResult.strStatus = QStringLiteral("Cancelled");
    deposit.TransResult.strReason1 = QStringLiteral("Card retained");
    print();
    ASSERT_EQ(documents.size(), 1);
    const QStringList lines = documents[0].texts();
    const qsizetype first = lines.indexOf(QStringLiteral("An error has occurred in this "));
    // Stops the test when the first line is missing, since the index is used for the two lines
    // after it.
    ASSERT_GE(first, 0);
    EXPECT_EQ(lines[first + 1], QStringLiteral("transaction.Your card has been retained."));
    EXPECT_EQ(lines[first + 2], QStringLiteral("Please contact the bank for assistance."));
}

TEST_F(UsbReceiptTest, AFailedPrintIsAFailureNotADelivery)
{
    acceptedDeposit(2);
    // The tail note belongs to each receipt, so its missing file makes the print fail after the
    // deposit itself was set up correctly.
    QFile::remove(gSettings.AppPath + QStringLiteral("bmp/ETailnote.bmp"));
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    print();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(failure.count(), 1);
    EXPECT_TRUE(loggedPart(QStringLiteral("\r\nProcedure: UsbStartPrint")));
    // The failure must leave no document at all, not just lack the last page.
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_TRUE(device.lstFrontDith.isEmpty());
    // The release is taken back, so the next tick does not print again.
    EXPECT_FALSE(device.printRelease().blnStartPrint());
    // The second tick gets a good status as well, so only the withdrawn release can keep it from
    // printing, and the failure count stays at one.
    status.script({ ScriptedUsbStatus::status(0) });
    device.tmrUserPrinterUSB_Timer();
    EXPECT_EQ(failure.count(), 1);
}

TEST_F(UsbReceiptTest, AReleasedReceiptWaitsWhileThePrinterCannotBeRead)
{
    // CUPS reports an offline printer as a failed read with a good word: the
    // receipt stays released and is printed by the first tick that reads the
    // printer well.
    acceptedDeposit(1);
    // The steps of print() are done by hand here, because print() would script a good status for
    // its tick.
    device.PrintHead(DepositReceipt(deposit, context), false);
    device.printRelease().setBlnStartPrint(true);
    for (int tick = 0; tick < 2; ++tick) {
        status.script({ ScriptedUsbStatus::failedRead(1) });
        device.tmrUserPrinterUSB_Timer();
    }
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_TRUE(device.printRelease().blnStartPrint());
    // A failed read does not close the device, which would otherwise no longer be ready for the
    // later good tick.
    EXPECT_TRUE(device.Working);

    status.script({ ScriptedUsbStatus::status(0) });
    device.tmrUserPrinterUSB_Timer();
    EXPECT_EQ(delivered, 1);
    ASSERT_EQ(documents.size(), 1);
    // The receipt handed over before the failed reads is the one printed; it was not handed over
    // again.
    EXPECT_TRUE(documents[0].texts().contains(QStringLiteral("Total Amount:    THB12,345.50")));
}

TEST_F(UsbReceiptTest, MaskedCopiesAreRemovedAfterThePrint)
{
    acceptedDeposit(3);
    print();
    EXPECT_EQ(delivered, 1);
    // No file may be left in TempPicPath once the print returns, although all three cheques were
    // drawn: head, three pictures and tail note make five.
    EXPECT_TRUE(QDir(gSettings.TempPicPath).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(documents[0].pictureCount(), 1 + 3 + 1);
}

TEST_F(UsbReceiptTest, TailNoteFollowsTheCustomerLanguage)
{
    for (const int language : { 1, 2 }) {
        documents.clear();
        // The tail note follows the customer's language in the situation, whereas the labels
        // follow receiptLanguage in the deposit.
        context.customerLanguage = language;
        acceptedDeposit(0);
        print();
        ASSERT_EQ(documents.size(), 1);
        const PrintItem &tail = documents[0].pages.last().items.last();
        // Checked before the image is compared, because only a picture item can carry the tail
        // note.
        ASSERT_EQ(tail.kind, PrintItem::Kind::Picture);
        const QImage expected(gSettings.AppPath
                              + (language == 1 ? QStringLiteral("bmp/ETailnote.bmp") : QStringLiteral("bmp/CTailnote.bmp")));
        EXPECT_EQ(tail.image, expected);
    }
}

// A customer who chose Chinese gets the labels, the status word and the page
// line of the Chinese label file; the next English receipt is English again.
TEST_F(UsbReceiptTest, AChineseReceiptCarriesTheChineseLabels)
{
    // The labels are taken by position, so a label file with fewer fields would make the
    // expectations below meaningless.
    ASSERT_EQ(device.chineseLabels().size(), UsbLabelFile::FieldCount);
    deposit.receiptLanguage = 2;
    acceptedDeposit(7);
    print();
    ASSERT_EQ(documents.size(), 2);
    const QStringList first = documents[0].texts();
    // Values start at column 17 here too if a Chinese character counts as two columns: five
    // characters with the wide colon make 10, plus 7 spaces; the four of the next label make 8,
    // plus 9.
    EXPECT_TRUE(first.contains(QStringLiteral("账户号码：") + QString(7, QLatin1Char(' ')) + QStringLiteral("123-456789-0")))
        << first.join(u'|').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("联系电话") + QString(9, QLatin1Char(' ')) + QStringLiteral("0812345678")));
    // The pattern asks for nine spaces and the translated status word, and allows more text after
    // it.
    EXPECT_FALSE(first.filter(QRegularExpression(QStringLiteral("^存款状态 {9}已接受"))).isEmpty())
        << first.join(u'|').toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Account Number:  123-456789-0")));
    QStringList pages;
    for (const PrintedDocument &document : documents)
        pages << document.texts().filter(QStringLiteral(" 页"));
    EXPECT_EQ(pages, (QStringList { QStringLiteral("1/2 页"), QStringLiteral("2/2 页") }));

    documents.clear();
    // The language is switched back on the same device, so labels left over from the Chinese
    // receipt would show.
    deposit.receiptLanguage = 1;
    acceptedDeposit(0);
    print();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(documents[0].texts().contains(QStringLiteral("Account Number:  123-456789-0")));
    EXPECT_EQ(pageLines(documents[0]), QStringList { QStringLiteral("Page 1 of 1") });
}

TEST_F(UsbReceiptTest, AReceiptNotPrintedWithinThirtySecondsIsAFailureAlsoAcrossMidnight)
{
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    // Ten seconds before midnight: the second question already ends at 00:00:04, where a
    // difference of mere times of day would turn negative and the limit would not be reached.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 50)));
    queue.newJobState = PrintQueue::JobState::Pending;
    int asked = 0;
    // Asking for the job's state is what moves the clock, so the 30 seconds pass without a real
    // wait.
    queue.onJobState = [&](int) {
        ++asked;
        clock.advanceSecs(7);
    };
    acceptedDeposit(0);
    print();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(failure.count(), 1);
    // Each question takes 7 s: after the fifth, 35 s have passed; the sixth
    // is the one before the job is cancelled.
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(queue.cancelled, QList<int> { 1 });
    EXPECT_TRUE(loggedPart(QStringLiteral("Receipt Not Delivered: job 1 on '") + ReceiptPrinterName
        + QStringLiteral("' not printed after 30 s")))
        << logTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(device.Working);
    // After giving up, the device is closed and its poll stopped, so no tick can print the receipt
    // again.
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
}

TEST_F(UsbReceiptTest, AReceiptIsDeliveredOnlyWhenItsOwnJobsWereCompleted)
{
    using J = PrintQueue::JobState;
    struct Case
    {
        const char *name;
        J state;
        bool refused;
        bool delivered;
    };
    const Case cases[] = {
        { "completed", J::Completed, false, true },
        { "aborted by the print system", J::Aborted, false, false },
        { "cancelled", J::Cancelled, false, false },
        { "held", J::Held, false, false },
        { "stopped", J::Stopped, false, false },
        { "refused by the queue", J::Completed, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed case may have closed the device, so each case starts it anew.
        ASSERT_TRUE(startDevice());
        QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
        delivered = 0;
        queue.newJobState = c.state;
        // Takes back the refusal of an earlier case, so the order of the table does not matter.
        queue.refusingJobs.clear();
        if (c.refused)
            queue.refusingJobs << ReceiptPrinterName;
        // Seven cheques make two pages and so two jobs, which lets the final count show that every
        // job of a receipt is cancelled and not just the first.
        acceptedDeposit(7);
        print();
        EXPECT_EQ(delivered, c.delivered ? 1 : 0);
        EXPECT_EQ(failure.count(), c.delivered ? 0 : 1);
        // A printer that did not print it is closed; a refused job is
        // seen by the next status read.
        EXPECT_EQ(device.Working, c.delivered || c.refused);
    }
    // Each of the two pages of the held and of the stopped receipt is
    // cancelled: none is left to print later.
    EXPECT_EQ(queue.cancelled.size(), 4);
}

TEST_F(UsbReceiptTest, AlternativeReceiptPutsSixPicturesOnAFormAndTheHeadOnEach)
{
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    acceptedDeposit(7);
    device.PrintHead(DepositReceipt(deposit, context), false);
    // Prints right away: neither the release nor a poll tick is involved, but PrintHead() must
    // have handed the receipt over before.
    device.PrintWithNotch();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(failure.count(), 0);
    EXPECT_TRUE(logged(QStringLiteral("Receipt Delivered...")));
    ASSERT_EQ(documents.size(), 2);
    const QStringList pages[] = { { QStringLiteral("Page 1 of 2") }, { QStringLiteral("Page 2 of 2") } };
    // Seven cheques give 6 + 1. The forms carry no head picture or tail note, so the counts are
    // those of the cheques alone.
    const int pictures[] = { 6, 1 };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PrintedDocument &form = documents[i];
        EXPECT_EQ(pageLines(form), pages[i]);
        EXPECT_EQ(picturesOn(form), pictures[i]);
        // The form is also 480 mm high. At 300 dots per inch that would be 480 / 25.4 * 300, about
        // 5669 pixels, and two pixels of rounding are allowed.
        EXPECT_EQ(form.paperSize, frmUserPrinterUSB::NotchPaperSize);
        // The notch form's media, as the INI file names it.
        EXPECT_NEAR(form.pages[0].sizePixels.height(), 480 / 25.4 * form.dotsPerInch, 2);
        EXPECT_TRUE(form.texts().contains(QStringLiteral("Account Number:  123-456789-0")));
        EXPECT_TRUE(form.texts().contains(QStringLiteral("Total Amount:    THB12,345.50")));
        // The head's texts stand one below the other, and the pictures below them.
        int lastTop = -1;
        // Each item must start strictly lower than the one before, so pictures stand in one
        // column. Starting from -1 lets the first item sit at the very top.
        for (const PrintItem &item : form.pages[0].items) {
            EXPECT_GT(item.position.y(), lastTop) << item.text.toStdString();
            lastTop = item.position.y();
        }
        const PrintItem &pageLine = form.pages[0].items.last();
        // The page line is drawn last and ends exactly at the right edge.
        EXPECT_EQ(pageLine.position.x() + pageLine.size.width(), form.pages[0].sizePixels.width());
    }
    EXPECT_TRUE(device.lstFrontDith.isEmpty());
}

TEST_F(UsbReceiptTest, AlternativeChineseReceiptDrawsTheNumberAndLabelAtTheEdge)
{
    acceptedDeposit(0);
    deposit.receiptLanguage = 2;
    device.PrintHead(DepositReceipt(deposit, context), false);
    device.PrintWithNotch();
    ASSERT_EQ(documents.size(), 1);
    const PrintedPage &page = documents[0].pages[0];
    // Two items are taken from the end, so a shorter page must stop the test first.
    ASSERT_GE(page.items.size(), 2);
    const PrintItem &number = page.items[page.items.size() - 2];
    const PrintItem &label = page.items.last();
    EXPECT_EQ(number.text, QStringLiteral("1/1 "));
    // The number ends 80 pixels before the right edge and the label starts 50 before it, which
    // leaves 30 between them. Here they are two items on one height, while the usual receipt draws
    // them as one text.
    EXPECT_EQ(number.position.x(), page.sizePixels.width() - number.size.width() - 80);
    EXPECT_EQ(label.text, device.chineseLabels().last());
    EXPECT_EQ(label.position.x(), page.sizePixels.width() - 50);
    EXPECT_EQ(label.position.y(), number.position.y());
}

TEST_F(UsbReceiptTest, AlternativeReceiptThatCannotBePrintedIsAFailure)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *line;
    };
    // The second case changes the INI value and nothing sets it back, so a case placed after it
    // would still find A4.
    const Case cases[] = {
        { "missing picture", [this] { device.lstFrontDith[1] = gSettings.ChqImgPath + QStringLiteral("none.bmp"); },
          "Invalid picture: " },
        { "form media without a size",
          [this] { site.setIni(QStringLiteral("Printer"), QStringLiteral("NotchPaper"), QStringLiteral("A4")); },
          "[Printer] NotchPaper 'A4' names no media size" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        acceptedDeposit(2);
        device.PrintHead(DepositReceipt(deposit, context), false);
        // Runs after the deposit is filled, because the first case replaces the second of its two
        // pictures.
        c.arrange();
        QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
        documents.clear();
        logLines.clear();
        device.PrintWithNotch();
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(failure.count(), 1);
        EXPECT_TRUE(documents.isEmpty());
        EXPECT_TRUE(loggedPart(QString::fromLatin1(c.line)));
        EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: PrintWithNotch")));
        // The list is emptied on failure too, so the next case starts with its own two pictures.
        EXPECT_TRUE(device.lstFrontDith.isEmpty());
    }
}

TEST_F(UsbReceiptTest, EndPrintJobEndsTheDocumentAndDummyPrintPrintsItsLine)
{
    PrinterObject::instance().Print(QStringLiteral("open"));
    // Closes the document that Print() opened on the shared printer object; without it the text
    // would still be waiting in an open document.
    device.EndPrintJob();
    // Needs no EndPrintJob() after it: the line arrives as a finished document of its own.
    device.DummyPrint();
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].texts(), QStringList { QStringLiteral("open") });
    EXPECT_EQ(documents[1].texts(), QStringList { QStringLiteral("dummy printing") });
}

} // namespace
