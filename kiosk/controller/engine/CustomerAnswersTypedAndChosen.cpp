// The customer's answers that the screen hands on with what was typed or
// chosen: the amount, the reference, the amount entered again, going on
// after a notice, the account chosen, and a cancel on a screen.

#include "kiosk/controller/engine/CustomerAnswers.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/controller/engine/TypedAmount.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/accounts/CustomerReference.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskMessageRecords.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool isOneOf(const QString &args, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (args == QLatin1String(name))
            return true;
    return false;
}

// Writes whole units and a two-digit cent part with a plain point, whatever the locale: 150005
// becomes "1500.05" and 7 becomes "0.07". The cents must not be negative; the one caller has
// refused such an amount before it gets here.
QString amountAsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Does nothing while the screen has no movie, so callers can handle an answer without checking for
// one first.
void setTypedField(CustomerScreen &screen, const QString &name, const QString &value)
{
    if (CustomerMovie *movie = screen.movie())
        movie->SetVariable(name, value);
}

} // namespace

// Ends in one of three ways: text that is no amount keeps the customer on the screen, an amount
// above MaxAmountCents goes to the over-limit state, and one from 0 to the limit inclusive becomes
// the deposit's total and leads to the reference prompt.
void CustomerAnswers::confirmAmount(const QString &typed)
{
    // Commas go before the conversion, so "1,500.00" is read as "1500.00".
    const qint64 cents = amountInCents(QString(typed).remove(QLatin1Char(',')));
    if (cents < 0) {
        // Not an amount: the customer types it again on the same screen.
        frmLogger::instance().Warn(QStringLiteral("Deposit amount refused: not a number"));
        // The typed amount is held twice, in the movie's field and on the screen object; both
        // change together here and below, or one would keep the old amount.
        setTypedField(m_engine.screen(), QStringLiteral("DepAmtFieldvar"), QString());
        m_engine.screen().setTypedAmount(QString());
        ResetTimeout();
        return;
    }
    if (cents > MaxAmountCents) {
        SendTimeout(CustomerState::HostRejectOverLimit);
        return;
    }
    // An accepted amount uses up the marks of a further deposit and of card access. Left set, they
    // would make confirmGoingOn() send a later answer back to the amount screen or the account
    // choice.
    m_engine.isFromNextTrans = false;
    m_engine.isNextTransOverCutOff = false;
    m_engine.session().CardInfo.CardAccess = false;
    m_engine.deposit().tr.curttlamt = cents;
    const QString shown = FormatAmount(QString(), cents);
    setTypedField(m_engine.screen(), QStringLiteral("DepAmtFieldvar"), shown);
    m_engine.screen().setTypedAmount(shown);
    WriteJournal(QStringLiteral("AMOUNT ") + FormatAmount(QStringLiteral("THB"), cents) + CrLf);
    SendTimeout(CustomerState::AddReferencePrompt);
}

bool CustomerAnswers::confirmReference(const QString &typed)
{
    const QString refNo = typed.trimmed();
    // The card host refuses a deposit request whose reference does not fit
    // its field: such a reference is asked for again like a refused one.
    const bool fits = refNo.size() <= TeskRefNoWidth;
    // The width is tested first, so GenericAccountCheck() sees only a reference that fits. It is
    // asked just for type "P"; for any other type the width alone decides.
    if (fits
        && (m_engine.deposit().tr.strtranstype != QLatin1String("P")
            || GenericAccountCheck(m_engine.deposit().tr.straccno, refNo))) {
        m_engine.deposit().tr.strrefno = refNo;
        WriteJournal(QStringLiteral("CUSTOMER REF: ") + refNo + CrLf);
        SendTimeout(CustomerState::Authorisation);
        return true;
    }
    // A reference the account's rule refuses is not kept: the customer is
    // asked for it again.
    frmLogger::instance().Warn(fits ? QStringLiteral("Customer reference refused by the account's reference rule")
                                    : QStringLiteral("Customer reference longer than ")
                                          + QString::number(TeskRefNoWidth) + QStringLiteral(" characters refused"));
    // Clearing also drops a reference accepted earlier in this deposit, so a refused answer cannot
    // leave the old one in the record.
    m_engine.deposit().tr.strrefno.clear();
    setTypedField(m_engine.screen(), QStringLiteral("RefNoFieldvar"), QString());
    SendTimeout(CustomerState::ReferenceRefused);
    return false;
}

void CustomerAnswers::confirmReenteredAmount(const QString &typed)
{
    const qint64 cents = amountInCents(typed);
    // Both refusals keep the customer on this screen with its fields reset; the deposit's total
    // and the screen's typed amount stay as they were.
    if (cents < 0 || cents > MaxAmountCents) {
        frmLogger::instance().Warn(cents < 0 ? QStringLiteral("Re-entered amount refused: not a number")
                                             : QStringLiteral("Re-entered amount refused: above the limit"));
        setTypedField(m_engine.screen(), QStringLiteral("AdjAmtvar"), QStringLiteral("0"));
        setTypedField(m_engine.screen(), QStringLiteral("realAdjAmtFieldvar"), QString());
        ResetTimeout();
        return;
    }
    const QString shown = FormatAmount(QString(), cents);
    setTypedField(m_engine.screen(), QStringLiteral("realAdjAmtFieldvar"), shown);
    setTypedField(m_engine.screen(), QStringLiteral("DepAmtFieldvar"), shown);
    m_engine.screen().setTypedAmount(shown);
    const QString journalLine = QStringLiteral("REENTERED AMT: ") + FormatAmount(QStringLiteral("THB"), cents) + CrLf;
    // The host is asked only when it is online and the amount differs. With a total of 150000 and
    // 120050 typed, NewReenterAmt becomes "1200.50", reenteredCents becomes 120050, and curttlamt
    // stays 150000 for now.
    if (m_engine.site().status.flags.HostOnline && cents != m_engine.deposit().tr.curttlamt) {
        // The host's answer to the completion sets the new total.
        SetNVR(QStringLiteral("NewReenterAmt"), amountAsText(cents));
        m_engine.deposit().reenteredCents = cents;
        WriteJournal(journalLine);
        SendTimeout(CustomerState::ReenteredAmountReply);
        m_engine.mAgent->sendCQDC(
            m_engine.deposit(), QStringLiteral("ACQC"), QStringLiteral("4052"));
        return;
    }
    // Offline, or with the same amount typed, no reply is awaited: the total is set at once and
    // the print choice follows.
    m_engine.deposit().tr.curttlamt = cents;
    WriteJournal(journalLine);
    SendTimeout(CustomerState::PrintChoiceDecision);
}

void CustomerAnswers::confirmGoingOn(bool afterNextBusinessDateNotice)
{
    // The printer is tested only after the business-date notice. After the no-receipt notice the
    // customer already knows, and a test here would lead straight back to that notice.
    if (afterNextBusinessDateNotice && !m_engine.receiptPrinter().working()) {
        SendTimeout(CustomerState::NoReceiptNotice);
        return;
    }
    bool &flag
        = afterNextBusinessDateNotice ? m_engine.isNextTransOverCutOff : m_engine.isFromNextTrans;
    if (flag) {
        flag = false;
        SendTimeout(CustomerState::AmountEntry);
        return;
    }
    // A card visit skips the payment choice. With a second account both marks are cleared as the
    // account choice is offered; otherwise CardAccess stays set here and confirmAmount() clears
    // it.
    if (m_engine.session().CardInfo.CardAccess) {
        if (m_engine.session().CardInfo.HasSecondAccount) {
            SendTimeout(CustomerState::AccountChoiceDecision);
            m_engine.session().CardInfo.CardAccess = false;
            m_engine.session().CardInfo.HasSecondAccount = false;
        } else {
            SendTimeout(CustomerState::AmountEntry);
        }
        return;
    }
    SendTimeout(CustomerState::PaymentChoice);
}

void CustomerAnswers::selectAccount(const QString &which)
{
    TransHeadRecord &tr = m_engine.deposit().tr;
    // Type "D" is the default and "CCAN" alone turns it into "P", which makes confirmReference()
    // apply the account's reference rule later and the journal line below mask the number.
    tr.strtranstype = QStringLiteral("D");
    if (which == QLatin1String("PAN") || which == QLatin1String("CCAN")) {
        tr.straccno = m_engine.session().CardInfo.Pan;
        tr.lngacctype = m_engine.session().CardInfo.PanType;
        if (which == QLatin1String("CCAN"))
            tr.strtranstype = QStringLiteral("P");
    } else if (which == QLatin1String("SAN1")) {
        tr.straccno = m_engine.session().CardInfo.San1;
        tr.lngacctype = m_engine.session().CardInfo.San1Type;
    } else if (which == QLatin1String("SAN2")) {
        tr.straccno = m_engine.session().CardInfo.San2;
        tr.lngacctype = m_engine.session().CardInfo.San2Type;
    }
    // A name outside the four leaves the account number and type already in the record, and these
    // are what is shown.
    QString shown = FormatAccNo2(tr.straccno, tr.lngacctype);
    // A credit card's number reaches the journal masked.
    if (tr.strtranstype == QLatin1String("P"))
        shown = MaskCardNumber(shown);
    // Laid out like the line CheckAccState() writes for a keyed number, with 'C' where that one
    // has 'T'.
    WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('C') + QString(8, QLatin1Char(' ')) + CrLf);
    SendTimeout(CustomerState::AmountEntry);
}

// The screen's name alone picks the branch; a name in none of the lists has no effect beyond
// clearing the two flags.
void CustomerAnswers::cancel(const QString &screenName)
{
    m_engine.isFromNextTrans = false;
    m_engine.isNextTransOverCutOff = false;
    const auto cancelled = [this] {
        LogException(m_engine.deposit(), QStringLiteral("AEX"), QStringLiteral("T"),
            QStringLiteral("2010"), QString());
    };
    if (isOneOf(screenName, { "ENTERACC_STA", "INVALID_ACC_STA", "NO_ACC_STA", "ENTERCCNUM_STA",
                              "INVALID_CCNUM_STA", "NO_CCNUM_STA", "SEL_PAYMENT_STA" })) {
        cancelled();
        SetTimeout(CustomerState::TransactionCancelled, 1);
    } else if (screenName == QLatin1String("ADD_REF_PROMPT_STA")) {
        // Declining to add a reference does not end the deposit: it goes on to authorisation.
        SendTimeout(CustomerState::Authorisation);
    } else if (isOneOf(screenName, { "ENTERAMT_STA", "ENTERREF_STA", "REENTERREF_STA", "NOCAS_PRINT_STA",
                                     "SEL_DACC_STA", "SEL_CACC_STA" })) {
        SetTimeout(CustomerState::TransactionCancelled, 1);
        // The entry is logged from the deposit before CancelTransaction() ends it.
        cancelled();
        m_engine.CancelTransaction();
    } else if (screenName == QLatin1String("NEXTBUSSDT_STA")) {
        NextBussDateOption(false);
    } else if (screenName == QLatin1String("RETRY_PROMPT_STA")) {
        ReenteramtOptionState();
    } else if (isOneOf(screenName, { "TRANS_OK_PRINT_STA", "TRANS_3P_PRINT_STA", "TRANS_NO_PRINT_STA" })) {
        // On the print screens a cancel closes the deposit without logging an exception, then
        // offers a further transaction after one second.
        m_engine.ExitTransaction();
        SetTimeout(CustomerState::FurtherTransactionOffer, 1);
    } else if (isOneOf(screenName, { "TRANS_TOUT_XTRY_STA", "TRANS_TOUT_XTRY_XPRN_STA", "TRANS_XOUTPUT_STA",
                                     "TRANS_XOUTPUT_XPRN_STA", "TRANS_XFEEDER_STA", "TRANS_XFEEDER_XPRN_STA" })) {
        SendTimeout(CustomerState::FaultScreenCancelled);
    } else if (isOneOf(screenName, { "TRANS_XORDER_STA", "TRANS_XORDER_XPRN_STA" })) {
        SafeOutOfOrder(false);
    } else if (screenName == QLatin1String("NEXT_TRANS_PROMPT_STA")) {
        SendTimeout(CustomerState::TransactionEnd);
    } else if (isOneOf(screenName, { "TRX_PROBLEM", "TRX_CARD_FEE_OVER", "TRX_HOT_CARD", "TRX_EXP_CARD",
                                     "TRX_IRR_ACC", "TRX_IRR_CARD", "TRX_EXCEED_LIMIT" })) {
        SetTimeout(CustomerState::HostRejectClosed, 1);
    }
}
