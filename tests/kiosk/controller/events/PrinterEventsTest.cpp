/*
 * Raises receipt printer events for the serial and the USB printer in chosen controller states and
 * checks where the controller goes next. The checks read the states entered, the state pending on
 * Timer1, the log, the lines sent and the stored events. One event can give different results by
 * state and, in some states, by kind of printer, so three of the tests are tables that build a new
 * controller for each row.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

namespace {

using Event = ReceiptPrinterEvents::Event;

class PrinterEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        KioskStatus::instance().flags.HostOnline = true;
    }

    // Puts the serial or the USB printer's kind in use and raises its event.
    void raise(bool usb, Event event)
    {
        // The kind must be set before the event is raised, because in some states the expected
        // results differ between the two.
        if (usb)
            devices.printer.useUsb();
        else
            devices.printer.useSerial();
        devices.printer.raise(event);
    }
};

TEST_F(PrinterEventsTest, ReceiptDeliveredTable)
{
    struct Case
    {
        bool usb;
        qint32 state;
        QList<qint32> entered;
        // The state waiting on Timer1, or 0 when that timer is not running.
        qint32 pending;
        bool waitingLine;
    };
    // The two kinds part in states 45, 55 and 1007. In 45 and 55 both leave 1001 pending, but just
    // the serial printer logs the waiting line. In 1007 the USB printer enters 1001 and 2 at once,
    // while the serial one waits on Timer1.
    const Case cases[] = {
        // The receipt taken: the machine is fine, the further transaction is
        // offered, with its own time-out.
        { false, 35, { 1018, 70 }, 1020, false },  { true, 35, { 1018, 70 }, 1020, false },
        { false, 45, {}, 1001, true },          { true, 45, {}, 1001, false },
        { false, 55, {}, 1001, true },          { true, 55, {}, 1001, false },
        // Back to idle: the welcome screen of a kiosk without a card reader.
        { false, 1007, {}, 1001, true },        { true, 1007, { 1001, 2 }, 0, false },
        // The cancellation's receipt: the cancelled transaction's screen.
        { false, 1009, { 37 }, 0, false },      { true, 1009, { 37 }, 0, false },
        { false, 38, {}, 0, false },            { true, 38, {}, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.usb ? "USB " : "serial ") << c.state);
        makeMain();
        putInState(c.state);
        main->setBlnStartPrint(true);
        devices.printer.calls.clear();
        log.lines.clear();
        raise(c.usb, Event::ReceiptDelivered);
        // The printers wait on the engine's release again, and what was not
        // printed is discarded.
        EXPECT_FALSE(main->blnStartPrint());
        EXPECT_FALSE(devices.printer.blnStartPrint());
        EXPECT_EQ(devices.printer.calls, QStringList { QStringLiteral("flush") });
        EXPECT_EQ(entered, c.entered);
        // NextState counts here only while Timer1 runs; with the timer stopped the check reads 0
        // whatever NextState holds.
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        if (c.pending == 1001) {
            EXPECT_EQ(main->machine().timeoutCount(), 3);
        }
        EXPECT_EQ(log.contains(QStringLiteral("Waiting for user to collect receipt..")), c.waitingLine);
        EXPECT_EQ(log.contains(QStringLiteral("Ticket Delivered in state # 38")), c.state == 38);
    }
}

TEST_F(PrinterEventsTest, TicketTakenMovesOnOnlyFromTheDepositReceipt)
{
    putInState(35);
    raise(false, Event::TicketTaken);
    EXPECT_EQ(entered, QList<qint32>({ 1018, 70 }));
    // The first event has moved the controller from 35 to 70, so this delivery is logged and
    // enters nothing, which keeps the further transaction from being offered twice.
    raise(false, Event::ReceiptDelivered);
    EXPECT_EQ(entered, QList<qint32>({ 1018, 70 }));
    EXPECT_TRUE(log.contains(QStringLiteral("Ticket Delivered in state # 70")));
    raise(true, Event::TicketTaken);
    EXPECT_TRUE(log.contains(QStringLiteral("Ticket Taken in state # 70")));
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
    // States 2 and 53 store both reports with H, states 26 and 35 with T. In the latter two the
    // near-end report also goes out as AEX instead of OEX, while the paper-end report stays OEX.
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
        makeMain();
        putInState(c.state);
        sink.sent.clear();
        // The stored events are compared whole, so those of the previous row have to go first.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        raise(c.usb, Event::NearPaperEnd);
        raise(c.usb, Event::PaperEnd);
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(events(), c.events);
        // Running out of paper does not by itself move the controller to another state.
        EXPECT_TRUE(entered.isEmpty());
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
    // In state 35 both kinds leave 36 pending, and the USB printer also sends OEX 2022. In state
    // 26 a failure sends nothing and schedules nothing.
    const Case cases[] = {
        { false, 35, {}, 36 },
        { true, 35, { QStringLiteral("OEX 2022") }, 36 },
        { false, 26, {}, 0 },
        { true, 26, {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.usb ? " USB" : " serial"));
        makeMain();
        putInState(c.state);
        sink.sent.clear();
        raise(c.usb, Event::Failure);
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        if (c.pending) {
            EXPECT_EQ(main->machine().timeoutCount(), 1);
        }
    }
}

} // namespace
