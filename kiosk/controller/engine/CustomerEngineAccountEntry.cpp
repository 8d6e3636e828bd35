// The customer's answers on the entry screens: the keyed account or card
// number, the choice after the language, the re-entered amount and
// next-business-date answers, and the receipt request.

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/accounts/AccountValidation.h"
#include "kiosk/foundation/accounts/CustomerReference.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

namespace {

const QString Success = QStringLiteral("SUCCESS");
const QString Invalid = QStringLiteral("INVALID");
const QString NoAccess = QStringLiteral("NOACCESS");

bool accountNumberScreen(const QString &name)
{
    return name == QLatin1String("ENTERACC_STA") || name == QLatin1String("INVALID_ACC_STA")
        || name == QLatin1String("NO_ACC_STA");
}

bool cardNumberScreen(const QString &name)
{
    return name == QLatin1String("ENTERCCNUM_STA") || name == QLatin1String("INVALID_CCNUM_STA");
}

QString checkAccountNumber(const QString &accNo, CardInfoRecord &CardInfo)
{
    frmLogger::instance().Info(QStringLiteral("User key in account number/ATM card."));
    // ValidateAcc() has to pass before CheckInAccNumber() is tried. A refusal by the second is
    // told apart by the NoAccess mark in CardInfo, which is read only once that call has failed.
    if (ValidateAcc(accNo) != Success)
        return Invalid;
    if (CheckInAccNumber(accNo, DemandDepositAccount, CardInfo))
        return Success;
    return CardInfo.NoAccess ? NoAccess : Invalid;
}

// Gives Success or Invalid, never NoAccess: the length must equal CIF_CREDIT_CARD, the leading
// BIN_LENGTH characters must be in the BIN table, and CheckInAccNumber() must accept the number.
QString checkCardNumber(const QString &accNo, CardInfoRecord &CardInfo, const ProgramSettings &settings)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("User key in credit/CIF/card. Maestro card is NOT supported for now!"));
    if (accNo.length() != settings.CIF_CREDIT_CARD) {
        log.Info(QStringLiteral("Invalid/strange credit/CIF card number detected."));
        return Invalid;
    }
    // Without a database connection the test stops at its first half and the number counts as
    // unknown, so it is refused.
    const bool known = settings.DBConn
        && gfbCheckRecordExist(*settings.DBConn, QStringLiteral("SELECT 1 FROM BIN WHERE CARD_IDENTIFIER = ?"),
                               { accNo.left(settings.BIN_LENGTH) });
    if (!known) {
        log.Error(QStringLiteral("CheckAccState failed at retrieving record from database. - ") + MaskCardNumber(accNo));
        return Invalid;
    }
    // The keyed number stands in for a card that was read. Expiry and issue number are emptied so
    // that nothing of an earlier card stays in them, and CardInfo is filled before
    // CheckInAccNumber() gets it, whether or not that call accepts the number.
    CardInfo.Pan = accNo;
    CardInfo.PanType = 2;
    CardInfo.Expiry.clear();
    CardInfo.IssueNo = 0;
    CardInfo.Language = 1;
    return CheckInAccNumber(accNo, CreditCardAccount, CardInfo) ? Success : Invalid;
}

} // namespace

// Takes a keyed number from check to open deposit: the screen's name picks the check, a refusal
// goes to refuseAccount(), and an accepted number opens the transaction, fills its record, is
// journalled and leads to the amount.
void CustomerEngine::CheckAccState(const QString &accNo, const QString &argsState)
{
    try {
        QString outcome;
        if (accountNumberScreen(argsState)) {
            outcome = checkAccountNumber(accNo, m_session.CardInfo);
        } else if (cardNumberScreen(argsState)) {
            outcome = checkCardNumber(accNo, m_session.CardInfo, site().settings);
        } else {
            frmLogger::instance().Info(QStringLiteral("Invalid/strange account number detected."));
            outcome = Invalid;
        }
        // A refusal returns before initTrans(), so no transaction is opened for a number that
        // failed.
        if (outcome != Success) {
            refuseAccount(outcome);
            return;
        }
        if (!initTrans()) {
            // No business date or no record: the deposit cannot be booked,
            // and the machine test takes the kiosk out of service after it.
            bDBValueOK = false;
            SendTimeout(CustomerState::TransactionCancelled);
            return;
        }
        deposit().tr.straccno = accNo.trimmed();
        deposit().tr.strtranstype = QStringLiteral("D");
        deposit().tr.strcardbin = OwnBankCardBin;
        const bool secondBank = site().params.strBankCode != OwnBankClearingCode;
        // The length of the trimmed number sets the account type: 10 gives 1, 12 gives 2 and 16
        // gives 3. Any other length keeps the type already in the record, with the "D" and the
        // own-bank bin set above.
        switch (deposit().tr.straccno.length()) {
        case 10:
            deposit().tr.lngacctype = 1;
            if (secondBank)
                deposit().tr.strcardbin = OtherBankCardBin;
            break;
        case 12:
            deposit().tr.lngacctype = 2;
            if (secondBank)
                deposit().tr.strcardbin = OtherBankCardBin;
            if (IsAccCheckAccount(deposit().tr.straccno))
                deposit().tr.strtranstype = QStringLiteral("P");
            break;
        case 16:
            deposit().tr.lngacctype = 3;
            deposit().tr.strtranstype = QStringLiteral("P");
            // The bin comes from the card number itself and not from the bank code:
            // 1234567890123456 gives "123456".
            deposit().tr.strcardbin = deposit().tr.straccno.left(6);
            break;
        default:
            break;
        }
        QString shown = FormatAccNo2(deposit().tr.straccno, deposit().tr.lngacctype);
        // A card number reaches the journal masked.
        if (deposit().tr.lngacctype == 3)
            shown = MaskCardNumber(shown);
        WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('T') + QString(8, QLatin1Char(' ')));
        SendTimeout(CustomerState::AmountEntry);
    } catch (const std::exception &e) {
        // A std::exception is logged and goes no further, so it does not reach the screen that
        // sent the number.
        logException(e, QStringLiteral("CheckAccState"));
    }
}

// A refused number: the third of a visit ends it, with a receipt when the
// receipt printer in use can print one.
void CustomerEngine::refuseAccount(const QString &outcome)
{
    // Counted before the test: the first and second refusals give 1 and 2, the third gives 3 and
    // ends the visit. A refusal counts in any state, even one in which no screen changes below.
    ++WrongAccCount;
    if (WrongAccCount >= 3) {
        if (!receiptPrinter().working()) {
            SendTimeout(CustomerState::ThirdInvalidNumberNoPrinter);
            return;
        }
        SendTimeout(CustomerState::ThirdInvalidNumber);
        // The old result is cleared before the new one is filled in, so that no reason from it
        // stays beside the one set here.
        ClearTransResult(deposit());
        deposit().TransResult.strStatus = QStringLiteral("Cancelled");
        deposit().TransResult.strReason1 = outcome == NoAccess
            ? QStringLiteral("Invalid account")
            : QStringLiteral("Account cannot be ") + QStringLiteral("\r\n")
                + QString(17, QLatin1Char(' ')) + QStringLiteral("credited.");
        deposit().TransResult.blnSuccess = false;
        const QString account = FormatAccNo(deposit().tr.strpancard, m_session.CardInfo.PanType);
        deposit().receiptLanguage = 1;
        m_session.recordReceiptHead(account, QString(), deposit().tr.strrefno, site().params.strMachID);
        deposit().PrintChequeImages = false;
        m_session.printDepositReceipt();
        cardReader().transactionEnd();
        frmLogger::instance().Info(QStringLiteral("Enter invalid accounts more than 3 times!!"));
        return;
    }
    // The state, not the screen name given to CheckAccState(), decides which screen asks again. In
    // a state of neither family the refusal is only counted.
    const bool accountFamily = m_machine.state == CustomerState::AccountNumberEntry
        || m_machine.state == CustomerState::AccountNoAccess
        || m_machine.state == CustomerState::AccountInvalid;
    const bool cardFamily = m_machine.state == CustomerState::CardNumberEntry
        || m_machine.state == CustomerState::CardNumberNoAccess
        || m_machine.state == CustomerState::CardNumberInvalid;
    if (!accountFamily && !cardFamily)
        return;
    screen().movie()->SetVariable(QStringLiteral("AccFieldvar"), QString());
    if (accountFamily)
        SendTimeout(
            outcome == NoAccess ? CustomerState::AccountNoAccess : CustomerState::AccountInvalid);
    else
        SendTimeout(outcome == NoAccess ? CustomerState::CardNumberNoAccess
                                        : CustomerState::CardNumberInvalid);
}

// Chooses the next screen from three things: whether the deposit falls on the next business date,
// whether a receipt can be printed, and whether a card gave access. The notices come before the
// payment screens, and PrevState tells which notice was just shown so that it is not repeated.
void CustomerEngine::BeforeSelPaymentState()
{
    try {
        frmLogger::instance().Info(
            QStringLiteral("Card Access still ") + TrueFalse(m_session.CardInfo.CardAccess));
        const QDateTime now = Clock::instance().now();
        const QDate today = now.date();
        // Minutes count only within the cut-off hour itself. With a cut-off of 15:30, 15:29 is
        // before it, while 15:30 and 16:00 are past it.
        SetPassCutOff(now.time().hour() > site().settings.CutOffHour
            || (now.time().hour() == site().settings.CutOffHour && now.time().minute() >= site().settings.CutOffMinute));
        if (today.dayOfWeek() == Qt::Saturday || today.dayOfWeek() == Qt::Sunday)
            SetPassCutOff(true);
        // An unreadable holiday table counts as a holiday: the customer is told.
        bool holidayUnreadable = false;
        // The order of the three parts matters: the connection is tested before it is used, and
        // holidayUnreadable has its answer only after the query has run.
        if (!site().settings.DBConn
            || gfbCheckRecordExist(*site().settings.DBConn, QStringLiteral("SELECT 1 FROM HOLIDAY WHERE pHolidayDate = ?"),
                                   { today.toString(QStringLiteral("yyyy-MM-dd")) }, &holidayUnreadable)
            || holidayUnreadable)
            SetPassCutOff(true);
        const bool nextBusinessDate = site().status.flags.blnPassCutOff;
        // Worked out anew on each call from HasSan1 and HasSan2, which is why the last branch has
        // to clear those two as well.
        m_session.CardInfo.HasSecondAccount
            = m_session.CardInfo.HasSan1 || m_session.CardInfo.HasSan2;

        // After the business-date notice the printer is looked at next, so a customer may see both
        // notices in turn. After the no-receipt notice the payment choice follows, even when a
        // card gave access.
        if (m_machine.PrevState == CustomerState::NextBusinessDateNotice) {
            if (!receiptPrinter().working()) {
                SendTimeout(CustomerState::NoReceiptNotice);
            } else if (m_session.CardInfo.CardAccess) {
                SendTimeout(CustomerState::AmountEntry);
                m_session.CardInfo.CardAccess = false;
            } else {
                SendTimeout(CustomerState::PaymentChoice);
            }
        } else if (m_machine.PrevState == CustomerState::NoReceiptNotice) {
            SendTimeout(CustomerState::PaymentChoice);
        } else if (nextBusinessDate) {
            SendTimeout(CustomerState::NextBusinessDateNotice);
        } else if (!receiptPrinter().working()) {
            SendTimeout(CustomerState::NoReceiptNotice);
        } else if (!m_session.CardInfo.CardAccess) {
            SendTimeout(CustomerState::PaymentChoice);
        } else if (!receiptPrinter().connectsByUsb() || !m_session.CardInfo.HasSecondAccount) {
            // The account choice is offered only with a USB receipt printer and a second account;
            // any other card visit that gets this far goes straight to the amount, with its access
            // used up.
            SendTimeout(CustomerState::AmountEntry);
            m_session.CardInfo.CardAccess = false;
        } else {
            SendTimeout(CustomerState::AccountChoiceDecision);
            m_session.CardInfo.CardAccess = false;
            m_session.CardInfo.HasSecondAccount = false;
            m_session.CardInfo.HasSan1 = false;
            m_session.CardInfo.HasSan2 = false;
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BeforeSelPaymentState"));
    }
}

void CustomerEngine::ReenteramtOptionState()
{
    try {
        // With a cheque processed the deposit goes on, and blnReenterAmt decides whether the
        // amount is asked again; with none, the cancel is logged and the transaction ended.
        if (m_session.OkProcessedDoc != 0) {
            SendTimeout(site().params.blnReenterAmt ? CustomerState::ReenteredAmount
                                         : CustomerState::PrintChoiceDecision);
            return;
        }
        LogException(deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2010"),
            QString());
        SendTimeout(CustomerState::TransactionCancelled);
        ExitTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ReenteramtOptionState"));
    }
}

void CustomerEngine::NextBussDateOption(bool)
{
    try {
        // The argument is not used; the current state decides. In these two states the deposit
        // ends through ExitTransaction() with no exception entry; in any other it is cancelled and
        // logged.
        if (m_machine.state == CustomerState::NextBusinessDateDuringAuthorisation
            || m_machine.state == CustomerState::NextBusinessDateNotAnswered) {
            SendTimeout(CustomerState::TransactionCancelled);
            ExitTransaction();
            return;
        }
        SendTimeout(CustomerState::TransactionCancelled);
        CancelTransaction();
        LogException(deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2010"),
            QString());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("NextBussDateOption"));
    }
}

void CustomerEngine::PrnCASwImage(bool withImage, int langScn)
{
    try {
        if (!receiptPrinter().working()) {
            SendTimeout(CustomerState::NoReceipt);
            ExitTransaction();
            return;
        }
        // 0 means no new choice: the receipt language stays as it was.
        if (langScn != 0)
            deposit().receiptLanguage = langScn;
        SendTimeout(CustomerState::ReceiptPrinting);
        // The image choice is stored and the transaction closed before the receipt is printed, so
        // printing starts from a closed deposit.
        deposit().PrintChequeImages = withImage;
        m_session.CLOSETRANSACTION();
        m_session.printDepositReceipt();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PRNCASWIMAGE"));
    }
}
