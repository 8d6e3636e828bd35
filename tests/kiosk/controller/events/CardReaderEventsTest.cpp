#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/controller/MainSupervisorHost.h"
#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/cards/CardInfo.h"

#include <QFile>

namespace {

class CardReaderEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        gFlags.HostOnline = true;
        ReceiptPrinters::instance().choose(frmPrinterConfig::UsbPrinter);
        usbPrinter.Working = true;
        main->CardInfo = CardInfoRecord {};
        main->CardInfo.Pan = QStringLiteral("4111112222333344");
        main->CardInfo.PanType = 3;
        main->CardInfo.SupervisorId1 = QStringLiteral("580461");
        main->CardInfo.SupervisorId2 = QStringLiteral("2912");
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

    frmCardReader &reader = frmCardReader::instance();
    frmUserPrinterUSB &usbPrinter = frmUserPrinterUSB::instance();
};

TEST_F(CardReaderEventsTest, CardInsertedTable)
{
    struct Case
    {
        qint32 state;
        int fault;
        const char *result;
        bool printer;
        QList<qint32> entered;
        qint32 pending;
        QStringList calls;
        QStringList sent;
    };
    const QStringList validate { QStringLiteral("ValidateCard") };
    const QStringList opened { QStringLiteral("ValidateCard"), QStringLiteral("initTrans") };
    const QStringList supervisor { QStringLiteral("ValidateCard"), QStringLiteral("ClearTransaction") };
    const Case cases[] = {
        { 1001, 0, "SUCCESS", true, { 3 }, 0, opened, {} },
        { 1, 0, "EXPIRED", true, { 45 }, 0, opened, { QStringLiteral("AEX 2008") } },
        { 1002, 0, "EXPIRED", false, { 46 }, 0, opened, { QStringLiteral("AEX 2008") } },
        { 1001, 0, "NOTREAD", true, { 39 }, 0, opened, { QStringLiteral("OEX 2127") } },
        // A card that cannot be read opens no transaction.
        { 1001, 0, "Cannot be read", true, {}, 0, validate, {} },
        { 1001, 1, "SUCCESS", true, { 39 }, 0, { QStringLiteral("initTrans") }, { QStringLiteral("OEX 2002") } },
        { 1001, 0, "SUSER", true, {}, 1100, supervisor, { QStringLiteral("OEX 2038") } },
        { 53, 0, "SUSER", true, {}, 1100, supervisor, { QStringLiteral("OEX 2038") } },
        { 53, 0, "SUCCESS", true, {}, 0, validate, {} },
        { 99, 1, "SUSER", true, {}, 0, {}, {} },
        { 1100, 0, "SUSER", true, {}, 0, {}, {} },
        { 2, 0, "SUCCESS", true, {}, 0, {}, {} },
        { 7, 0, "SUCCESS", true, {}, 0, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.fault << " " << c.result);
        freshMain();
        main->putInState(c.state);
        main->cardResult = QLatin1String(c.result);
        usbPrinter.Working = c.printer;
        sink.sent.clear();
        main->CardInfo.CardAccess = false;
        log.lines.clear();
        main->mCardReader_CardInPosition(QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"), c.fault);
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_EQ(sink.sent, c.sent);
        if (c.state == 7 || c.state == 2) {
            EXPECT_TRUE(log.contains(QStringLiteral("Card inserted in state # ") + QString::number(c.state)));
        }
    }
}

TEST_F(CardReaderEventsTest, AcceptedCardIsTakenOverAndJournalledMasked)
{
    main->CardInfo.CardBin = QStringLiteral("411111");
    main->CardInfo.PinRetry = QStringLiteral("3");
    main->CardInfo.DiscretionaryData = QStringLiteral("123456789");
    main->putInState(1001);
    main->mCardReader_CardInPosition({}, {}, {}, 0);
    EXPECT_TRUE(main->deposit().tr.blncardaccess);
    EXPECT_EQ(main->deposit().tr.strpancard, QStringLiteral("4111112222333344"));
    EXPECT_EQ(main->deposit().tr.straccno, QStringLiteral("4111112222333344"));
    EXPECT_EQ(main->deposit().tr.lngacctype, 3);
    EXPECT_EQ(main->deposit().tr.strcardbin, QStringLiteral("411111"));
    EXPECT_EQ(main->deposit().tr.strcardpinretry, QStringLiteral("3"));
    // Track data stays out of the deposit's record.
    EXPECT_TRUE(main->deposit().tr.strcardddata.isEmpty());
    EXPECT_TRUE(main->CardInfo.CardAccess);
    EXPECT_TRUE(log.contains(QStringLiteral("Card Access = True")));
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("4111112222333344")));
}

// A card whose only account is its own number goes on without the account
// choice: its kind must still be set, or the deposit is stored without one.
TEST_F(CardReaderEventsTest, AcceptedCardGivesTheDepositItsKind)
{
    const struct
    {
        int panType;
        const char *kind;
    } cases[] = { { 1, "D" }, { 2, "D" }, { 3, "P" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panType);
        main->deposit().tr.strtranstype.clear();
        main->CardInfo.PanType = c.panType;
        main->putInState(1001);
        main->mCardReader_CardInPosition({}, {}, {}, 0);
        EXPECT_EQ(main->deposit().tr.strtranstype, QLatin1String(c.kind));
    }
}

TEST_F(CardReaderEventsTest, SupervisorCardOnTheCustomerPath)
{
    main->putInState(1001);
    main->cardResult = QStringLiteral("SUSER");
    main->mCardReader_CardInPosition({}, {}, {}, 0);
    EXPECT_EQ(main->SCFirstSeq, QStringLiteral("5804612912"));
    EXPECT_FALSE(main->CardInfo.CardAccess);
    // The journal names the visit without the card's track.
    QFile journal(CurrentJournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString journalText = QString::fromUtf8(journal.readAll());
    EXPECT_TRUE(journalText.contains(QStringLiteral("ENTER SUPV. FUNCTION - **********")));
    EXPECT_FALSE(journalText.contains(QStringLiteral("5804612912")));

    // Out of service the card-access flag stays as it was.
    freshMain();
    main->putInState(53);
    main->cardResult = QStringLiteral("SUSER");
    main->CardInfo.CardAccess = true;
    main->mCardReader_CardInPosition({}, {}, {}, 0);
    EXPECT_TRUE(main->CardInfo.CardAccess);
}

TEST_F(CardReaderEventsTest, CardTakenTable)
{
    struct Case
    {
        qint32 state;
        bool printer;
        bool online;
        bool running;
        QList<qint32> entered;
        qint32 pending;
        QStringList calls;
        bool printed;
    };
    const Case cases[] = {
        { 3, true, true, true, { 5 }, 0, {}, false },
        { 39, true, true, true, {}, 1001, { QStringLiteral("CancelTransaction") }, false },
        { 45, true, true, true, {}, 0, { QStringLiteral("CancelTransactionPrint") }, true },
        { 45, false, true, true, {}, 0, { QStringLiteral("CancelTransaction") }, false },
        { 46, true, true, true, {}, 1001, { QStringLiteral("CancelTransaction") }, false },
        { 1100, true, false, true, {}, 0, { QStringLiteral("StopEngine") }, false },
        { 1100, true, true, true, {}, 0, {}, false },
        { 1100, true, false, false, {}, 0, {}, false },
        { 1001, true, true, true, {}, 0, {}, false },
    };
    TimerSeconds.set(QStringLiteral("100K"), 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " printer " << c.printer << " online " << c.online);
        freshMain();
        main->putInState(c.state);
        usbPrinter.Working = c.printer;
        gFlags.HostOnline = c.online;
        if (c.running)
            main->EngineIsRunning = true;
        main->setBlnStartPrint(false);
        main->mCardReader_CardTaken();
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_EQ(main->blnStartPrint(), c.printed);
        if (c.printed) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Card expired"));
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Card retired in state # 1001")));
}

TEST_F(CardReaderEventsTest, SupervisorCardTakenOpensTheMenuOrAsksTheUploaderToStop)
{
    // Online the menu waits for the uploader's stop, so the uploader is
    // asked to stop: with nothing queued, at once by a control row.
    freshMain();
    main->putInState(1100);
    main->EngineIsRunning = true;
    gFlags.HostOnline = true;
    main->mCardReader_CardTaken();
    EXPECT_TRUE(main->calls.isEmpty());
    EXPECT_FALSE(engineHost.calls.contains(QStringLiteral("showSupervisorMenu")));
    EXPECT_EQ(agent.JoxState, 5);
    const Recordset control = GetRst(*gSettings.DBConn, QStringLiteral("SELECT DATA FROM MSGQUEUE"), {});
    ASSERT_EQ(control.status(), Recordset::Status::Rows);
    EXPECT_TRUE(control.field(0).toString().startsWith(QStringLiteral("HTUP")));

    // Taken before the supervisor state was entered (a second after the
    // read), the card still opens the menu offline.
    freshMain();
    main->putInState(1001);
    main->EngineIsRunning = true;
    gFlags.HostOnline = false;
    main->SetTimeout(1100, 1);
    main->mCardReader_CardTaken();
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StopEngine") });
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(CardReaderEventsTest, CardCapturedTable)
{
    struct Case
    {
        qint32 state;
        qint32 prevState;
        bool printer;
        QStringList sent;
        qint32 pending;
        QStringList calls;
    };
    const Case cases[] = {
        { 0, 0, true, { QStringLiteral("OEX 2041") }, 0, {} },
        { 1007, 3, true, { QStringLiteral("AEX 2128") }, 55, { QStringLiteral("CancelTransactionPrint") } },
        { 1007, 46, false, { QStringLiteral("AEX 2128") }, 56, { QStringLiteral("CancelTransaction") } },
        { 1007, 5, true, { QStringLiteral("OEX 2054") }, 55, { QStringLiteral("CancelTransactionPrint") } },
        { 26, 25, true, { QStringLiteral("OEX 2041") }, 0, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " after " << c.prevState);
        freshMain();
        main->putInState(c.state);
        main->PrevState = c.prevState;
        usbPrinter.Working = c.printer;
        sink.sent.clear();
        main->deposit().tr.strpancard = QStringLiteral("4111112222333344");
        main->mCardReader_CardCapture();
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        EXPECT_EQ(main->calls, c.calls);
    }
    // The card number in the event text is masked.
    const Recordset rs = GetRst(*gSettings.DBConn,
                                QStringLiteral("SELECT EVENT FROM EVENT_LOG WHERE EXCEP_CODE = '2128'"), {});
    ASSERT_TRUE(rs);
    for (const QVariantList &row : rs.rows())
        EXPECT_FALSE(row.at(0).toString().contains(QStringLiteral("2222333344")));
}

TEST_F(CardReaderEventsTest, FailureThresholdReachedAtTheThreshold)
{
    SP.intCRThreshold = 3;
    for (const int count : { 2, 3, 4 }) {
        SCOPED_TRACE(count);
        sink.sent.clear();
        reader.setCntFailure(count);
        main->mCardReader_CardFailure(QStringLiteral("reader says no"));
        if (count >= 3) {
            EXPECT_EQ(sink.sent, QStringList({ QStringLiteral("OEX 2042"), QStringLiteral("OEX 2093") }));
            EXPECT_EQ(reader.cntFailure(), 0);
        } else {
            EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2042") });
            EXPECT_EQ(reader.cntFailure(), count);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("reader says no")));
}

TEST_F(CardReaderEventsTest, CardJamTable)
{
    struct Case
    {
        qint32 state;
        bool printer;
        QStringList sent;
        QList<qint32> entered;
        QStringList calls;
    };
    const QStringList receipt { QStringLiteral("CancelTransactionPrint") };
    const QStringList cancel { QStringLiteral("CancelTransaction") };
    const Case cases[] = {
        { 3, true, { QStringLiteral("OEX 2057") }, { 49 }, receipt },
        { 3, false, { QStringLiteral("OEX 2057") }, { 50 }, cancel },
        { 39, true, { QStringLiteral("OEX 2057") }, { 40 }, receipt },
        { 39, false, { QStringLiteral("OEX 2057") }, { 41 }, cancel },
        { 45, true, { QStringLiteral("OEX 2057") }, { 47 }, receipt },
        { 45, false, { QStringLiteral("OEX 2057") }, { 48 }, cancel },
        { 1007, true, { QStringLiteral("OEX 2024") }, { 55 }, receipt },
        { 1007, false, { QStringLiteral("OEX 2024") }, { 56 }, cancel },
        { 1100, true, {}, {}, {} },
        { 26, true, { QStringLiteral("OEX 2024") }, {}, {} },
    };
    SP.intCRThreshold = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " printer " << c.printer);
        freshMain();
        main->putInState(c.state);
        usbPrinter.Working = c.printer;
        sink.sent.clear();
        main->mCardReader_CardJam();
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->calls, c.calls);
        if (c.calls == receipt) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Card retained"));
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Card jammed in state # 26")));
}

} // namespace

namespace {

TEST_F(CardReaderEventsTest, TheReaderHeldByAMaintenanceWindowIsNotTheMainWindows)
{
    main->putInState(1001);
    main->cardResult = QStringLiteral("SUSER");
    WindowCustomerScreen windows;
    MainSupervisorHost host(*main, agent, windows);
    host.holdCardReader(true);
    emit reader.CardInPosition(QString(), QStringLiteral("5804622912"), QString(), 0);
    emit reader.CardTaken();
    emit reader.CardFailure(QStringLiteral("Card Reader: Comm error !"));
    EXPECT_EQ(main->calls, QStringList());
    EXPECT_EQ(main->entered, QList<qint32>());

    host.holdCardReader(false);
    emit reader.CardInPosition(QString(), QStringLiteral("5804622912"), QString(), 0);
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("ValidateCard"), QStringLiteral("ClearTransaction") }));
}

} // namespace
