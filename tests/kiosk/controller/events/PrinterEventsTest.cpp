#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"

namespace {

class PrinterEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        gFlags.HostOnline = true;
        freshMain();
    }
    void TearDown() override
    {
        main.reset();
        EventsFixture::TearDown();
    }
    void freshMain()
    {
        makeMain();
    }

    // Puts the serial or the USB printer in use: the window hears the events
    // of the printer in use.
    static ReceiptPrinter &use(bool usb)
    {
        ReceiptPrinters::instance().choose(usb ? frmPrinterConfig::UsbPrinter : frmPrinterConfig::SerialPrinter);
        return ReceiptPrinters::instance().inUse();
    }

    frmUserPrinter &serialPrinter = frmUserPrinter::instance();
    frmUserPrinterUSB &usbPrinter = frmUserPrinterUSB::instance();
};

TEST_F(PrinterEventsTest, ReceiptDeliveredTable)
{
    struct Case
    {
        bool usb;
        qint32 state;
        QList<qint32> entered;
        qint32 pending;
        bool waitingLine;
    };
    const Case cases[] = {
        { false, 35, { 1018 }, 0, false },  { true, 35, { 1018 }, 0, false },
        { false, 45, {}, 1001, true },      { true, 45, {}, 1001, false },
        { false, 55, {}, 1001, true },      { true, 55, {}, 1001, false },
        { false, 1007, {}, 1001, true },    { true, 1007, { 1001 }, 0, false },
        { false, 1009, { 37 }, 0, false },  { true, 1009, { 37 }, 0, false },
        { false, 38, {}, 0, false },        { true, 38, {}, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.usb ? "USB " : "serial ") << c.state);
        freshMain();
        main->putInState(c.state);
        main->setBlnStartPrint(true);
        log.lines.clear();
        if (c.usb)
            emit use(true).ReceiptDelivered();
        else
            emit use(false).ReceiptDelivered();
        EXPECT_FALSE(main->blnStartPrint());
        // Both printers wait on the window's release.
        EXPECT_FALSE(serialPrinter.printRelease().blnStartPrint());
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        if (c.pending) {
            EXPECT_EQ(main->timeoutCount(), 3);
        }
        EXPECT_EQ(log.contains(QStringLiteral("Waiting for user to collect receipt..")), c.waitingLine);
        EXPECT_EQ(log.contains(QStringLiteral("Ticket Delivered in state # 38")), c.state == 38);
    }
}

TEST_F(PrinterEventsTest, TicketTakenMovesOnOnlyFromTheDepositReceipt)
{
    main->putInState(35);
    emit use(false).TicketTaken();
    EXPECT_EQ(main->entered, QList<qint32> { 1018 });
    emit use(false).ReceiptDelivered();
    EXPECT_EQ(main->entered, QList<qint32> { 1018 });
    EXPECT_TRUE(log.contains(QStringLiteral("Ticket Delivered in state # 1018")));
    emit use(true).TicketTaken();
    EXPECT_TRUE(log.contains(QStringLiteral("Ticket Taken in state # 1018")));
}

TEST_F(PrinterEventsTest, PaperReportsByState)
{
    struct Case
    {
        qint32 state;
        bool usb;
        QStringList sent;
        QStringList events;
    };
    const Case cases[] = {
        { 2, false, { QStringLiteral("OEX 2118"), QStringLiteral("OEX 2047") },
          { QStringLiteral("H 2118"), QStringLiteral("H 2047") } },
        { 53, true, { QStringLiteral("OEX 2118"), QStringLiteral("OEX 2047") },
          { QStringLiteral("H 2118"), QStringLiteral("H 2047") } },
        { 26, true, { QStringLiteral("AEX 2118"), QStringLiteral("OEX 2047") },
          { QStringLiteral("T 2118"), QStringLiteral("T 2047") } },
        { 35, false, { QStringLiteral("AEX 2118"), QStringLiteral("OEX 2047") },
          { QStringLiteral("T 2118"), QStringLiteral("T 2047") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.usb ? " USB" : " serial"));
        freshMain();
        main->putInState(c.state);
        sink.sent.clear();
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        if (c.usb) {
            emit use(true).NearPaperEnd();
            emit use(true).PaperEnd();
        } else {
            emit use(false).NearPaperEnd();
            emit use(false).PaperEnd();
        }
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(events(), c.events);
        EXPECT_TRUE(main->entered.isEmpty());
    }
}

TEST_F(PrinterEventsTest, FailureWhileTheDepositReceiptPrints)
{
    struct Case
    {
        bool usb;
        qint32 state;
        QStringList sent;
        qint32 pending;
    };
    const Case cases[] = {
        { false, 35, {}, 36 },
        { true, 35, { QStringLiteral("OEX 2022") }, 36 },
        { false, 26, {}, 0 },
        { true, 26, {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.usb ? " USB" : " serial"));
        freshMain();
        main->putInState(c.state);
        sink.sent.clear();
        if (c.usb)
            emit use(true).Failure();
        else
            emit use(false).Failure();
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        if (c.pending) {
            EXPECT_EQ(main->timeoutCount(), 1);
        }
    }
}

} // namespace
