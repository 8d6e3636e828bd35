// The card reader's reports turned into the customer's road: a customer card
// opens the transaction, a supervisor card the supervisor functions; cards
// taken, retained or jammed move the machine on and get their receipts.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardValidation.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

namespace {

// A log text followed by the state number, with its one leading blank.
QString withCardState(const QString &text, qint32 st)
{
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

void cardException(const Deposit &deposit, const char *msgType, const char *severity, const char *code, const QString &text = QString())
{
    LogException(deposit, QLatin1String(msgType), QLatin1String(severity), QLatin1String(code), text);
}

} // namespace

QString CustomerEngine::validateCard(const QString &track1, const QString &Track2, const QString &Track3)
{
    return ValidateCard(track1, Track2, Track3, CardInfo);
}

QString CustomerEngine::readCard(const QString &track1, const QString &Track2, const QString &Track3)
{
    const QString result = validateCard(track1, Track2, Track3);
    // The card host's requests carry the discretionary data of the last card
    // read, until the next card.
    m_deposit.DiscretionaryData = CardInfo.DiscretionaryData;
    return result;
}

void CustomerEngine::showSupervisorMenu()
{
    host().showSupervisorMenu();
}

void CustomerEngine::SupervisorEntry(bool customerPath)
{
    ClearTransaction();
    SCFirstSeq = CardInfo.SupervisorId1 + CardInfo.SupervisorId2;
    SetTimeout(State::SupervisorCard, 1);
    cardException(m_deposit, "OEX", "S", "2038");
    // The two fields together are the card's whole second track: masked.
    WriteJournal(QStringLiteral("ENTER SUPV. FUNCTION - ")
                 + MaskCardNumber(CardInfo.SupervisorId1 + CardInfo.SupervisorId2));
    frmLogger::instance().Info(QStringLiteral("Supervisor Card inserted."));
    if (customerPath)
        CardInfo.CardAccess = false;
}

void CustomerEngine::CardTakeOver()
{
    m_deposit.tr.blncardaccess = true;
    m_deposit.tr.strpancard = CardInfo.Pan;
    m_deposit.tr.straccno = CardInfo.Pan;
    m_deposit.tr.lngacctype = CardInfo.PanType;
    // A card without secondary accounts skips the account choice that gives
    // the deposit its kind; the same rule applies here: a credit card's own
    // number is a payment, any other card's a deposit. The choice, when it
    // comes, sets the kind again.
    m_deposit.tr.strtranstype = CardInfo.PanType == 3 ? QStringLiteral("P") : QStringLiteral("D");
    m_deposit.tr.strcardbin = CardInfo.CardBin;
    m_deposit.tr.strcardissue = QString::number(CardInfo.IssueNo);
    m_deposit.tr.strcardpinretry = CardInfo.PinRetry;
    m_deposit.tr.strcardexp = CardInfo.Expiry;
    // The discretionary data is track data: it goes to the card host from
    // the card's record only and is never kept with the deposit.
    m_deposit.tr.strcardddata.clear();
}

void CustomerEngine::CardReceipt(bool expired)
{
    m_deposit.TransResult.strStatus = QStringLiteral("Cancelled");
    m_deposit.TransResult.strReason1 = expired ? QStringLiteral("Card expired") : QStringLiteral("Card retained");
    m_deposit.TransResult.strReason2.clear();
    m_deposit.TransResult.strReason3.clear();
    m_deposit.TransResult.blnSuccess = false;
    m_deposit.PrintChequeImages = false;
    const QString accNo = FormatAccNo(m_deposit.tr.strpancard, expired ? 3 : CardInfo.PanType);
    if (expired)
        PrintHeadOnPrinterInUse(accNo, QString(), m_deposit.tr.strmachid);
    else
        PrintHeadOnPrinterInUse(accNo, m_deposit.tr.strrefno, SP.strMachID);
    CancelTransactionPrint();
    printDepositReceipt();
}

void CustomerEngine::mCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3,
                                         int EncodeFault)
{
    frmLogger &log = frmLogger::instance();
    screen().unloadAdvertisements();

    if (state == State::OutOfService || state == State::ScheduledShutdown
        || state == State::OutOfServiceCardHostFailed || state == State::OutOfServiceStartFault) {
        // Out of service only a supervisor card is taken.
        if (EncodeFault == 0 && readCard(track1, Track2, Track3) == QLatin1String("SUSER"))
            SupervisorEntry(false);
        return;
    }
    if (state == State::SupervisorCard)
        return;
    if (state != State::WelcomeWithCardReader && state != State::ReturnToIdle
        && state != State::Advertisements) {
        log.Info(withCardState(QStringLiteral("Card inserted in state #"), state));
        return;
    }

    if (EncodeFault != 0) {
        if (!initTrans())
            return;
        log.Info(QStringLiteral("Card inserted (Read Error)"));
        cardException(m_deposit, "OEX", "I", "2002");
        SendTimeout(State::CardUnreadable);
        return;
    }

    const QString result = readCard(track1, Track2, Track3);
    CardInfo.Language = 1;
    CardInfo.CardAccess = true;
    log.Info(QStringLiteral("Card Access = True"));
    if (result == QLatin1String("SUSER")) {
        SupervisorEntry(true);
        return;
    }

    screen().ScnLangSwitch(CardInfo.Language == 2 ? 2 : 1);
    if (result == QLatin1String("SUCCESS") || result == QLatin1String("EXPIRED") || result == QLatin1String("NOTREAD")) {
        // A card that cannot be read at all opens no transaction: nothing
        // would ever close it.
        if (!initTrans()) {
            log.Info(QStringLiteral("Card inserted."));
            return;
        }
    }
    if (result == QLatin1String("SUCCESS")) {
        CardTakeOver();
        WriteJournal(MaskCardNumber(m_deposit.tr.strpancard));
        SendTimeout(State::CardAccepted);
    } else if (result == QLatin1String("EXPIRED")) {
        CardTakeOver();
        WriteJournal(MaskCardNumber(m_deposit.tr.strpancard));
        cardException(m_deposit, "AEX", "T", "2008");
        SendTimeout(ReceiptPrinterWorking() ? State::CardExpired : State::CardExpiredNoPrinter);
    } else if (result == QLatin1String("NOTREAD")) {
        SendTimeout(State::CardUnreadable);
        cardException(m_deposit, "OEX", "T", "2127");
    }
    log.Info(QStringLiteral("Card inserted."));
}

void CustomerEngine::mCardReader_CardTaken()
{
    frmLogger &log = frmLogger::instance();
    if (!(state == State::SupervisorCard && NextState == State::SupervisorCard))
        WriteJournal(QStringLiteral("Card taken"));
    // The supervisor state is entered a second after the card was read; a
    // supervisor who takes the card back sooner still came with a supervisor
    // card, or the machine would wait on the supervisor screen for good.
    const bool supervisorCardPending = NextState == State::SupervisorCard && Timer1->isActive();
    switch (supervisorCardPending ? State::SupervisorCard : state) {
    case State::CardAccepted:
        SendTimeout(State::LanguageChoice);
        break;
    case State::CardUnreadable:
        CancelTransaction();
        SetTimeout(State::ReturnToIdle, 3);
        break;
    case State::CardExpired:
        if (ReceiptPrinterWorking())
            CardReceipt(true);
        else
            CancelTransaction();
        break;
    case State::CardExpiredNoPrinter:
        CancelTransaction();
        SetTimeout(State::ReturnToIdle, qint16(TimerSeconds[QStringLiteral("100K")]));
        break;
    case State::SupervisorCard:
        if (!gFlags.HostOnline) {
            if (EngineIsRunning) {
                StopEngine();
                showSupervisorMenu();
            }
        } else if (mAgent) {
            // Online the supervisor menu opens once the uploader has stopped
            // (mAgent_UploaderEvt); it is asked to stop here, after the
            // uploads it holds, since nothing else would ask it.
            mAgent->Halt();
        }
        break;
    default:
        cardReader().transactionEnd();
        log.Info(withCardState(QStringLiteral("Card retired in state #"), state));
        break;
    }
    log.Info(QStringLiteral("Card ejected."));
}

void CustomerEngine::mCardReader_CardCapture()
{
    if (state == State::Initial || state == State::ScheduledShutdown
        || state == State::OutOfServiceCardHostFailed || state == State::OutOfServiceStartFault) {
        cardException(m_deposit, "OEX", "I", "2041");
        return;
    }
    if (state != State::CardNotTaken) {
        frmLogger::instance().Info(withCardState(QStringLiteral("Card captured in state #"), state));
        cardException(m_deposit, "OEX", "I", "2041");
        return;
    }
    if (PrevState == State::CardExpired || PrevState == State::CardExpiredNoPrinter
        || PrevState == State::CardAccepted)
        cardException(m_deposit, "AEX", "T", "2128", MaskCardNumber(m_deposit.tr.strpancard));
    else
        cardException(m_deposit, "OEX", "T", "2054");
    if (ReceiptPrinterWorking()) {
        SetTimeout(State::CardRetained, 1);
        CardReceipt(false);
    } else {
        SetTimeout(State::CardRetainedNoPrinter, 1);
        CancelTransaction();
    }
}

void CustomerEngine::CardFailureThreshold()
{
    CardReaderPort &reader = cardReader();
    if (reader.cntFailure() >= SP.intCRThreshold) {
        cardException(m_deposit, "OEX", "H", "2093");
        reader.setCntFailure(0);
    }
}

void CustomerEngine::mCardReader_CardFailure(const QString &str)
{
    cardException(m_deposit, "OEX", "H", "2042");
    frmLogger::instance().Error(str);
    CardFailureThreshold();
}

void CustomerEngine::mCardReader_CardJam()
{
    frmLogger &log = frmLogger::instance();
    CardFailureThreshold();
    qint32 withPrinter = 0;
    qint32 withoutPrinter = 0;
    switch (state) {
    case State::CardAccepted:
        withPrinter = State::CardJammedAfterAccepted;
        withoutPrinter = State::CardJammedAfterAcceptedNoPrinter;
        break;
    case State::CardUnreadable:
        withPrinter = State::CardJammedAfterReadError;
        withoutPrinter = State::CardJammedAfterReadErrorNoPrinter;
        break;
    case State::CardExpired:
        withPrinter = State::CardJammedAfterExpiry;
        withoutPrinter = State::CardJammedAfterExpiryNoPrinter;
        break;
    case State::CardNotTaken:
        withPrinter = State::CardRetained;
        withoutPrinter = State::CardRetainedNoPrinter;
        break;
    case State::SupervisorCard:
        log.Warn(withCardState(QStringLiteral("Card jammed in state #"), state));
        WriteJournal(QStringLiteral("Card jammed"));
        return;
    default:
        cardException(m_deposit, "OEX", "I", "2024");
        log.Warn(withCardState(QStringLiteral("Card jammed in state #"), state));
        return;
    }
    cardException(m_deposit, "OEX", "I", state == State::CardNotTaken ? "2024" : "2057");
    const bool printerWorks = ReceiptPrinterWorking();
    SendTimeout(printerWorks ? withPrinter : withoutPrinter);
    if (printerWorks)
        CardReceipt(false);
    else
        CancelTransaction();
    log.Warn(QStringLiteral("Card reader Jamming"));
}

void CustomerEngine::mCardReader_CardJamIn()
{
    frmLogger::instance().Warn(QStringLiteral("Card Jammed at insertion."));
}

void CustomerEngine::mCardReader_CardJamOut()
{
    frmLogger::instance().Warn(QStringLiteral("Card Jammed at eject."));
}
