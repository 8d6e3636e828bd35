#include "kiosk/controller/engine/DepositReceipt.h"
#include "kiosk/devices/printing/ReceiptPrinter.h"
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace {

// One receipt, built once from the deposit, printed by the serial printer
// (to its byte queue, on a fake engine) and by the USB printer (with the
// painter, to documents): both show the same head, totals and pictures.
class ReceiptOnBothPrintersTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        ASSERT_TRUE(startDevice());
        RegistrySettings::setRoot(site.path() + QStringLiteral("config"));
        auto engine = std::make_unique<FakePrinterEngine>();
        serialEngine = engine.get();
        serial = std::make_unique<frmUserPrinter>(std::move(engine));
        serial->setPrintRelease(&serialRelease);
        ASSERT_TRUE(serial->init(false));
        serial->tmrPrinter_Timer(); // the presenter is empty: ready to send
        serialEngine->sent.clear();
        QObject::connect(&device, &frmUserPrinterUSB::ReceiptDelivered, &receiver, [this] { device.FlushQ(); });
    }

    // A cheque picture as the scanner dithers it, with its number drawn.
    QString chequePicture(int number) const
    {
        const QString name = gSettings.TempPicPath + QStringLiteral("SIM%1.front.bmp").arg(number, 6, 10, QLatin1Char('0'));
        QImage image(600, 288, QImage::Format_Mono);
        image.fill(1);
        QPainter painter(&image);
        painter.drawText(QRect(0, 0, 600, 288), Qt::AlignCenter, QStringLiteral("Cheque %1").arg(number));
        painter.end();
        EXPECT_TRUE(image.save(name, "BMP"));
        return name;
    }

    std::unique_ptr<frmUserPrinter> serial;
    FakePrinterEngine *serialEngine = nullptr;
    PrintRelease serialRelease;
};

TEST_F(ReceiptOnBothPrintersTest, OneReceiptShowsTheSameHeadTotalsAndPictures)
{
    Deposit deposit;
    ClearTrans(deposit);
    deposit.tr.strtm = QStringLiteral("2024-03-05 10:15:30");
    deposit.tr.intttlchq = 2;
    deposit.tr.curttlamt = 1234550;
    deposit.tr.strrefno = QStringLiteral("0812345678");
    deposit.TransResult.strStatus = QStringLiteral("Accepted");
    deposit.receiptHead = ReceiptHead { QStringLiteral("4921 8759 5975 0987"), QStringLiteral("SAVINGS ACCOUNT"),
                                        QString(), QStringLiteral("MIV001"), Clock::instance().now() };
    deposit.receiptPictures = { chequePicture(1), chequePicture(2) };
    deposit.receiptCut = 2;
    ReceiptSituation situation;
    situation.holderName = QStringLiteral("SOMCHAI JAIDEE");
    situation.cutOffHour = 17;
    const Receipt receipt = DepositReceipt(deposit, situation);

    ReceiptPrinter &serialPrinter = *serial;
    serialPrinter.printReceipt(receipt);
    serialRelease.setBlnStartPrint(true);
    for (int i = 0; i < 500 && serial->QueueCount() > 0 && serial->tickRunning(); ++i)
        serial->tmrPrinter_Timer();

    ReceiptPrinter &usbPrinter = device;
    usbPrinter.printReceipt(receipt);
    device.printRelease().setBlnStartPrint(true);
    status.script({ ScriptedUsbStatus::status(0) });
    device.tmrUserPrinterUSB_Timer();

    // The head: the account masked, the line under it, the bank's and the
    // customer's references, the date.
    const QList<QByteArray> &sent = serialEngine->sent;
    ASSERT_EQ(documents.size(), 1);
    const QStringList usbLines = documents[0].texts();
    EXPECT_TRUE(sent.contains("          4921 87** **** 0987\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Account Number:  4921 87** **** 0987")));
    EXPECT_TRUE(sent.contains("          SAVINGS ACCOUNT\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("                 SAVINGS ACCOUNT")));
    EXPECT_TRUE(sent.contains("  05Mar2024 10:15:30          MIV001\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Date:            05Mar2024")));
    EXPECT_TRUE(sent.contains("  0812345678\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Contact No:      0812345678")));

    // The totals and the status.
    EXPECT_TRUE(sent.contains("   2                THB12,345.50\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Cheque accepted: 2")));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Total Amount:    THB12,345.50")));
    EXPECT_TRUE(serialEngine->allSent().contains("            Accepted\r\n"));
    EXPECT_TRUE(usbLines.contains(QStringLiteral("Deposit Status:  Accepted")));

    // The two cheque pictures, masked, in the scanner's order.
    QStringList serialPictures;
    for (const QByteArray &bytes : sent) {
        if (bytes.startsWith("IMG:"))
            serialPictures << QFileInfo(QString::fromUtf8(bytes.mid(4))).fileName();
    }
    EXPECT_EQ(serialPictures, (QStringList { QStringLiteral("SIM000001.front.bmp"), QStringLiteral("SIM000002.front.bmp") }));
    // The USB page: the head picture, the two cheques and the tail note.
    EXPECT_EQ(documents[0].pictureCount(), 1 + 2 + 1);
}

} // namespace
