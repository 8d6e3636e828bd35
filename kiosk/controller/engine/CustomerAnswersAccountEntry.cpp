// The customer's answers on the entry screens: the keyed account or card
// number, the choice after the language, the re-entered amount and
// next-business-date answers, and the receipt request.

#include "kiosk/controller/engine/CustomerAnswers.h"

#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/accounts/AccountValidation.h"
#include "kiosk/foundation/accounts/CustomerReference.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/businessdate/CutOffRule.h"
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

// The form of the number is checked first, then the account itself. Only a number that passes the
// first check and fails the second can come back as NOACCESS, told apart from INVALID by the flag
// in CardInfo.
QString checkAccountNumber(const QString &accNo, CardInfoRecord &CardInfo)
{
    frmLogger::instance().Info(QStringLiteral("User key in account number/ATM card."));
    if (ValidateAcc(accNo) != Success)
        return Invalid;
    if (CheckInAccNumber(accNo, DemandDepositAccount, CardInfo))
        return Success;
    return CardInfo.NoAccess ? NoAccess : Invalid;
}

QString checkCardNumber(const QString &accNo, CardInfoRecord &CardInfo, const ProgramSettings &settings)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("User key in credit/CIF/card. Maestro card is NOT supported for now!"));
    // The length must match the configured one exactly. The typed text is not trimmed before this
    // test, so a stray blank refuses the number.
    if (accNo.length() != settings.CIF_CREDIT_CARD) {
        log.Info(QStringLiteral("Invalid/strange credit/CIF card number detected."));
        return Invalid;
    }
    // The leading BIN_LENGTH digits must be in the BIN table. The connection is tested first
    // because it is dereferenced right after; with no connection the card is refused just like one
    // from an unknown range.
    const bool known = settings.DBConn
        && gfbCheckRecordExist(*settings.DBConn, QStringLiteral("SELECT 1 FROM BIN WHERE CARD_IDENTIFIER = ?"),
                               { accNo.left(settings.BIN_LENGTH) });
    if (!known) {
        log.Error(QStringLiteral("CheckAccState failed at retrieving record from database. - ") + MaskCardNumber(accNo));
        return Invalid;
    }
    // A keyed card has no track data, so the card facts are filled in by hand before the account
    // check that receives them. They stay filled in even when that check then refuses the number.
    CardInfo.Pan = accNo;
    CardInfo.PanType = 2;
    CardInfo.Expiry.clear();
    CardInfo.IssueNo = 0;
    CardInfo.Language = 1;
    return CheckInAccNumber(accNo, CreditCardAccount, CardInfo) ? Success : Invalid;
}

} // namespace

// Takes a keyed number from check to amount entry. The screen's name picks the check, a refusal
// goes to refuseAccount, and only an accepted number gets a transaction record, an account type
// and a journal line. Exceptions, those from refuseAccount included, are logged here and go no
// further.
void CustomerAnswers::CheckAccState(const QString &accNo, const QString &argsState)
{
    try {
        QString outcome;
        if (accountNumberScreen(argsState)) {
            outcome = checkAccountNumber(accNo, m_engine.session().CardInfo);
        } else if (cardNumberScreen(argsState)) {
            outcome = checkCardNumber(accNo, m_engine.session().CardInfo, m_engine.site().settings);
        } else {
            frmLogger::instance().Info(QStringLiteral("Invalid/strange account number detected."));
            outcome = Invalid;
        }
        if (outcome != Success) {
            refuseAccount(outcome);
            return;
        }
        // Must succeed before the record below is filled in, since the number, type and card bin
        // are written into the transaction it starts.
        if (!m_engine.initTrans()) {
            // No business date or no record: the deposit cannot be booked,
            // and the machine test takes the kiosk out of service after it.
            m_engine.bDBValueOK = false;
            SendTimeout(CustomerState::TransactionCancelled);
            return;
        }
        TransHeadRecord &tr = m_engine.deposit().tr;
        // Trimmed before it is stored, because the length of the stored text chooses the account
        // type below.
        tr.straccno = accNo.trimmed();
        tr.strtranstype = QStringLiteral("D");
        tr.strcardbin = OwnBankCardBin;
        const bool secondBank = m_engine.site().params.strBankCode != OwnBankClearingCode;
        // The length decides the type: 10 digits give type 1, 12 give type 2 and 16 give type 3.
        // Any other length leaves the type as initTrans left it, with the defaults set above.
        switch (tr.straccno.length()) {
        case 10:
            tr.lngacctype = 1;
            if (secondBank)
                tr.strcardbin = OtherBankCardBin;
            break;
        case 12:
            tr.lngacctype = 2;
            if (secondBank)
                tr.strcardbin = OtherBankCardBin;
            // A 12-digit number is a deposit "D" unless it is one of these accounts, which are
            // booked as "P" like the card payments below.
            if (IsAccCheckAccount(tr.straccno))
                tr.strtranstype = QStringLiteral("P");
            break;
        case 16:
            tr.lngacctype = 3;
            tr.strtranstype = QStringLiteral("P");
            // A card brings its own bin, its first six digits, so the bank's clearing code plays
            // no part here.
            tr.strcardbin = tr.straccno.left(6);
            break;
        default:
            break;
        }
        QString shown = FormatAccNo2(tr.straccno, tr.lngacctype);
        // A card number reaches the journal masked.
        if (tr.lngacctype == 3)
            shown = MaskCardNumber(shown);
        WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('T') + QString(8, QLatin1Char(' ')));
        SendTimeout(CustomerState::AmountEntry);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CheckAccState"));
    }
}

// A refused number: the third of a visit ends it, with a receipt when the
// receipt printer in use can print one.
void CustomerAnswers::refuseAccount(const QString &outcome)
{
    // Account and card refusals share this one count, so two wrong accounts and one wrong card
    // number also end the visit.
    ++WrongAccCount;
    if (WrongAccCount >= 3) {
        if (!m_engine.receiptPrinter().working()) {
            SendTimeout(CustomerState::ThirdInvalidNumberNoPrinter);
            return;
        }
        SendTimeout(CustomerState::ThirdInvalidNumber);
        Deposit &deposit = m_engine.deposit();
        // The old outcome is cleared before the new one is set, so that nothing from an earlier
        // result reaches this receipt.
        ClearTransResult(deposit);
        deposit.TransResult.strStatus = QStringLiteral("Cancelled");
        // The longer reason is broken over two lines, the second indented by 17 blanks.
        deposit.TransResult.strReason1 = outcome == NoAccess
            ? QStringLiteral("Invalid account")
            : QStringLiteral("Account cannot be ") + QStringLiteral("\r\n")
                + QString(17, QLatin1Char(' ')) + QStringLiteral("credited.");
        deposit.TransResult.blnSuccess = false;
        const QString account
            = FormatAccNo(deposit.tr.strpancard, m_engine.session().CardInfo.PanType);
        deposit.receiptLanguage = 1;
        // Head, outcome, language and the image choice all have to be in place before
        // printDepositReceipt runs.
        m_engine.session().recordReceiptHead(
            account, QString(), deposit.tr.strrefno, m_engine.site().params.strMachID);
        deposit.PrintChequeImages = false;
        m_engine.session().printDepositReceipt();
        m_engine.cardReader().transactionEnd();
        frmLogger::instance().Info(QStringLiteral("Enter invalid accounts more than 3 times!!"));
        return;
    }
    // For the first and second refusal the state the customer is in, not the screen name passed to
    // CheckAccState, chooses between the account and the card screens.
    const CustomerState state = m_engine.machine().state;
    const bool accountFamily = state == CustomerState::AccountNumberEntry
        || state == CustomerState::AccountNoAccess || state == CustomerState::AccountInvalid;
    const bool cardFamily = state == CustomerState::CardNumberEntry
        || state == CustomerState::CardNumberNoAccess || state == CustomerState::CardNumberInvalid;
    // In any other state the refusal has been counted, but the screen stays as it is.
    if (!accountFamily && !cardFamily)
        return;
    // Empties the entry field so the customer starts the next try without the refused number.
    m_engine.screen().movie()->SetVariable(QStringLiteral("AccFieldvar"), QString());
    if (accountFamily)
        SendTimeout(
            outcome == NoAccess ? CustomerState::AccountNoAccess : CustomerState::AccountInvalid);
    else
        SendTimeout(outcome == NoAccess ? CustomerState::CardNumberNoAccess
                                        : CustomerState::CardNumberInvalid);
}

// Chooses the screen that follows the language choice. It is run again after each notice, and
// PrevState tells which one was just shown. Past the cut-off with no working receipt printer, a
// customer sees the next-business-date notice, then the no-receipt notice, then the payment
// choice.
void CustomerAnswers::BeforeSelPaymentState()
{
    try {
        CardInfoRecord &CardInfo = m_engine.session().CardInfo;
        const ProgramSettings &settings = m_engine.site().settings;
        frmLogger::instance().Info(
            QStringLiteral("Card Access still ") + TrueFalse(CardInfo.CardAccess));
        // The cut-off is worked out afresh on each run, before the flag is read, because the clock
        // may have passed it since the last one.
        SetPassCutOff(DepositMovesPastToday(settings, Clock::instance().now()));
        const bool nextBusinessDate = m_engine.site().status.flags.blnPassCutOff;
        CardInfo.HasSecondAccount = CardInfo.HasSan1 || CardInfo.HasSan2;

        // The two PrevState branches must come before the cut-off and printer tests. Those
        // conditions still hold after the notice, so testing them first would show the same notice
        // again without end.
        if (m_engine.machine().PrevState == CustomerState::NextBusinessDateNotice) {
            if (!m_engine.receiptPrinter().working()) {
                SendTimeout(CustomerState::NoReceiptNotice);
            } else if (CardInfo.CardAccess) {
                // Card access is used up once it has led past the payment choice; a later run then
                // treats the customer as one without a card. After this notice a second account is
                // not offered.
                SendTimeout(CustomerState::AmountEntry);
                CardInfo.CardAccess = false;
            } else {
                SendTimeout(CustomerState::PaymentChoice);
            }
        } else if (m_engine.machine().PrevState == CustomerState::NoReceiptNotice) {
            SendTimeout(CustomerState::PaymentChoice);
        } else if (nextBusinessDate) {
            SendTimeout(CustomerState::NextBusinessDateNotice);
        } else if (!m_engine.receiptPrinter().working()) {
            SendTimeout(CustomerState::NoReceiptNotice);
        } else if (!CardInfo.CardAccess) {
            SendTimeout(CustomerState::PaymentChoice);
        } else if (!m_engine.receiptPrinter().connectsByUsb() || !CardInfo.HasSecondAccount) {
            // The choice between accounts needs both a USB receipt printer and a second account on
            // the card. Lacking either, the card customer goes straight to the amount.
            SendTimeout(CustomerState::AmountEntry);
            CardInfo.CardAccess = false;
        } else {
            SendTimeout(CustomerState::AccountChoiceDecision);
            CardInfo.CardAccess = false;
            // HasSan1 and HasSan2 have to be cleared along with HasSecondAccount, which is
            // recomputed from them at the start of each run.
            CardInfo.HasSecondAccount = false;
            CardInfo.HasSan1 = false;
            CardInfo.HasSan2 = false;
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BeforeSelPaymentState"));
    }
}

void CustomerAnswers::ReenteramtOptionState()
{
    try {
        // With at least one cheque processed the deposit goes on, to the second amount entry if
        // the parameters ask for it, otherwise to the print choice. With none there is nothing to
        // book, so it is logged and cancelled.
        if (m_engine.session().OkProcessedDoc != 0) {
            SendTimeout(m_engine.site().params.blnReenterAmt ? CustomerState::ReenteredAmount
                                                             : CustomerState::PrintChoiceDecision);
            return;
        }
        LogException(m_engine.deposit(), QStringLiteral("AEX"), QStringLiteral("T"),
            QStringLiteral("2010"), QString());
        SendTimeout(CustomerState::TransactionCancelled);
        m_engine.ExitTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ReenteramtOptionState"));
    }
}

void CustomerAnswers::NextBussDateOption(bool)
{
    try {
        // Both paths show the cancelled screen; the state decides how the deposit ends. In these
        // two states it leaves through ExitTransaction, in others through CancelTransaction
        // followed by a log entry.
        if (m_engine.machine().state == CustomerState::NextBusinessDateDuringAuthorisation
            || m_engine.machine().state == CustomerState::NextBusinessDateNotAnswered) {
            SendTimeout(CustomerState::TransactionCancelled);
            m_engine.ExitTransaction();
            return;
        }
        SendTimeout(CustomerState::TransactionCancelled);
        m_engine.CancelTransaction();
        LogException(m_engine.deposit(), QStringLiteral("AEX"), QStringLiteral("T"),
            QStringLiteral("2010"), QString());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("NextBussDateOption"));
    }
}

void CustomerAnswers::PrnCASwImage(bool withImage, int langScn)
{
    try {
        // Tested again at this point because the printer can fail after the customer was offered a
        // receipt. The deposit then ends without one.
        if (!m_engine.receiptPrinter().working()) {
            SendTimeout(CustomerState::NoReceipt);
            m_engine.ExitTransaction();
            return;
        }
        // Zero means no language came with the request, and the deposit keeps the one it has.
        if (langScn != 0)
            m_engine.deposit().receiptLanguage = langScn;
        SendTimeout(CustomerState::ReceiptPrinting);
        m_engine.deposit().PrintChequeImages = withImage;
        // The deposit is closed before its receipt is printed; the language and image choice are
        // already set by then.
        m_engine.session().CLOSETRANSACTION();
        m_engine.session().printDepositReceipt();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PRNCASWIMAGE"));
    }
}
