// What the kiosk does for each command the customer screen's movie sends.

#include "kiosk/controller/CustomerMovie.h"
#include "kiosk/controller/ScreenServices.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/TextFunctions.h"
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

QString amountAsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

void frmBScreen::FlashStart_FSCommand(const QString &command, const QString &args)
{
    CustomerEngine *engine = CustomerEngine::instance();
    if (!engine)
        return;
    try {
        if (command == QLatin1String("BeginTrans")) {
            if (frmShowAdv *adverts = frmShowAdv::existingInstance())
                adverts->Unload();
            engine->SendTimeout(State::LanguageChoice);
        } else if (command == QLatin1String("SelLanguage")) {
            ScnLangSwitch(args == QLatin1String("English") ? 1 : 2);
            engine->BeforeSelPaymentState();
        } else if (command == QLatin1String("SelPayment")) {
            if (args == QLatin1String("Deposit"))
                engine->SendTimeout(State::AccountNumberEntry);
            else if (args == QLatin1String("CreditCard"))
                engine->SendTimeout(State::CardNumberEntry);
        } else if (command == QLatin1String("Confirm")) {
            if (isOneOf(args, { "ENTERACC_STA", "ENTERCCNUM_STA", "INVALID_ACC_STA", "INVALID_CCNUM_STA", "NO_ACC_STA" })) {
                TypedNumber = FlashStart->GetVariable(QStringLiteral("AccFieldvar"));
                engine->CheckAccState(TypedNumber, args);
            } else if (args == QLatin1String("ENTERAMT_STA")) {
                confirmAmount();
            } else if (args == QLatin1String("ADD_REF_PROMPT_STA")) {
                engine->SendTimeout(State::ReferenceEntry);
            } else if (isOneOf(args, { "ENTERREF_STA", "REENTERREF_STA" })) {
                confirmReference();
            } else if (args == QLatin1String("REENTERAMT_STA")) {
                confirmReenteredAmount();
            } else if (isOneOf(args, { "NEXTBUSSDT_STA", "NOCAS_PRINT_STA" })) {
                confirmGoingOn(args);
            } else if (args == QLatin1String("RETRY_EXCEED_STA")) {
                engine->ReenteramtOptionState();
            } else if (args == QLatin1String("RETRY_PROMPT_STA")) {
                engine->ContinueTransaction();
                engine->SetTimeout(State::ScannerSilent,
                                 qint16(ScreenServices::instance().TimerSeconds(QStringLiteral("100B")) + 4));
            } else if (args == QLatin1String("NEXT_TRANS_PROMPT_STA")) {
                engine->NextTransaction(false);
            } else if (args == QLatin1String("RETRY_EXCEED_NOCHQ_STA")) {
                if (engine->blnRetryExceeded)
                    engine->SendTimeout(State::TransactionCancelled);
                else
                    engine->ReenteramtOptionState();
            }
        } else if (command == QLatin1String("Cancel")) {
            engine->isFromNextTrans = false;
            engine->isNextTransOverCutOff = false;
            cancel(args);
        } else if (command == QLatin1String("Clear")) {
            if (args == QLatin1String("REENTERAMT_STA"))
                engine->SetTimeout(State::ReenteredAmountTimeout, 1);
        } else if (command == QLatin1String("AccSel")) {
            selectAccount(args);
        } else if (command == QLatin1String("Print")) {
            print(args);
        } else if (command == QLatin1String("KeyPad")) {
            engine->ResetTimeout();
        } else if (command == QLatin1String("ReenterAmt")) {
            showReenteredAmounts(args);
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

void frmBScreen::confirmAmount()
{
    CustomerEngine *engine = CustomerEngine::instance();
    ScreenServices &services = ScreenServices::instance();
    strTypedAmt = FlashStart->GetVariable(QStringLiteral("DepAmtFieldvar")).remove(QLatin1Char(','));
    const qint64 cents = amountInCents(strTypedAmt);
    if (cents < 0) {
        // Not an amount: the customer types it again on the same screen.
        frmLogger::instance().Warn(QStringLiteral("Deposit amount refused: not a number"));
        FlashStart->SetVariable(QStringLiteral("DepAmtFieldvar"), QString());
        engine->ResetTimeout();
        return;
    }
    if (cents > MaxAmountCents) {
        engine->SendTimeout(State::HostRejectOverLimit);
        return;
    }
    engine->isFromNextTrans = false;
    engine->isNextTransOverCutOff = false;
    engine->CardInfo.CardAccess = false;
    services.setTransAmount(cents);
    strTypedAmt = services.FormatAmount(QString(), cents);
    FlashStart->SetVariable(QStringLiteral("DepAmtFieldvar"), strTypedAmt);
    services.WriteJournal(QStringLiteral("AMOUNT ") + services.FormatAmount(QStringLiteral("THB"), cents) + CrLf);
    engine->SendTimeout(State::AddReferencePrompt);
}

void frmBScreen::confirmReference()
{
    CustomerEngine *engine = CustomerEngine::instance();
    ScreenServices &services = ScreenServices::instance();
    strTypedRef = FlashStart->GetVariable(QStringLiteral("RefNoFieldvar"));
    const QString refNo = strTypedRef.trimmed();
    // The card host refuses a deposit request whose reference does not fit
    // its field: such a reference is asked for again like a refused one.
    const bool fits = refNo.size() <= TeskRefNoWidth;
    if (fits
        && (services.transType() != QLatin1String("P")
            || services.GenericAccountCheck(services.transAccount().number, refNo))) {
        services.setTransRefNo(refNo);
        services.WriteJournal(QStringLiteral("CUSTOMER REF: ") + refNo + CrLf);
        engine->SendTimeout(State::Authorisation);
        return;
    }
    // A reference the account's rule refuses is not kept: the customer is
    // asked for it again.
    frmLogger::instance().Warn(fits ? QStringLiteral("Customer reference refused by the account's reference rule")
                                    : QStringLiteral("Customer reference longer than ")
                                          + QString::number(TeskRefNoWidth) + QStringLiteral(" characters refused"));
    strTypedRef.clear();
    services.setTransRefNo(QString());
    FlashStart->SetVariable(QStringLiteral("RefNoFieldvar"), QString());
    engine->SendTimeout(State::ReferenceRefused);
}

void frmBScreen::confirmReenteredAmount()
{
    CustomerEngine *engine = CustomerEngine::instance();
    ScreenServices &services = ScreenServices::instance();
    strTypedAmt = FlashStart->GetVariable(QStringLiteral("AdjAmtvar"));
    const qint64 cents = amountInCents(strTypedAmt);
    if (cents < 0 || cents > MaxAmountCents) {
        frmLogger::instance().Warn(cents < 0 ? QStringLiteral("Re-entered amount refused: not a number")
                                             : QStringLiteral("Re-entered amount refused: above the limit"));
        FlashStart->SetVariable(QStringLiteral("AdjAmtvar"), QStringLiteral("0"));
        FlashStart->SetVariable(QStringLiteral("realAdjAmtFieldvar"), QString());
        engine->ResetTimeout();
        return;
    }
    strTypedAmt = services.FormatAmount(QString(), cents);
    FlashStart->SetVariable(QStringLiteral("realAdjAmtFieldvar"), strTypedAmt);
    FlashStart->SetVariable(QStringLiteral("DepAmtFieldvar"), strTypedAmt);
    const QString journalLine = QStringLiteral("REENTERED AMT: ") + services.FormatAmount(QStringLiteral("THB"), cents) + CrLf;
    if (gFlags.HostOnline && cents != services.transAmount()) {
        // The host's answer to the completion sets the new total.
        services.SetNVR(QStringLiteral("NewReenterAmt"), amountAsText(cents));
        services.setReenteredAmount(cents);
        services.WriteJournal(journalLine);
        engine->SendTimeout(State::ReenteredAmountReply);
        services.sendCQDC(QStringLiteral("ACQC"), QStringLiteral("4052"));
        return;
    }
    services.setTransAmount(cents);
    services.WriteJournal(journalLine);
    engine->SendTimeout(State::PrintChoiceDecision);
}

void frmBScreen::confirmGoingOn(const QString &args)
{
    CustomerEngine *engine = CustomerEngine::instance();
    ScreenServices &services = ScreenServices::instance();
    const bool nextBusinessDate = args == QLatin1String("NEXTBUSSDT_STA");
    if (nextBusinessDate && !services.receiptPrinterWorking()) {
        engine->SendTimeout(State::NoReceiptNotice);
        return;
    }
    bool &flag = nextBusinessDate ? engine->isNextTransOverCutOff : engine->isFromNextTrans;
    if (flag) {
        flag = false;
        engine->SendTimeout(State::AmountEntry);
        return;
    }
    if (engine->CardInfo.CardAccess) {
        if (services.cardHasSecondaryAccount()) {
            engine->SendTimeout(State::AccountChoiceDecision);
            engine->CardInfo.CardAccess = false;
            services.clearCardHasSecondaryAccount();
        } else {
            engine->SendTimeout(State::AmountEntry);
        }
        return;
    }
    engine->SendTimeout(State::PaymentChoice);
}

void frmBScreen::selectAccount(const QString &args)
{
    ScreenServices &services = ScreenServices::instance();
    services.setTransType(QStringLiteral("D"));
    if (args == QLatin1String("PAN")) {
        services.setTransAccount(services.cardPrimaryAccount());
    } else if (args == QLatin1String("CCAN")) {
        services.setTransAccount(services.cardPrimaryAccount());
        services.setTransType(QStringLiteral("P"));
    } else if (args == QLatin1String("SAN1")) {
        services.setTransAccount(services.cardSecondaryAccount(1));
    } else if (args == QLatin1String("SAN2")) {
        services.setTransAccount(services.cardSecondaryAccount(2));
    }
    const ScreenServices::Account account = services.transAccount();
    QString shown = services.FormatAccNo2(account.number, account.type);
    // A credit card's number reaches the journal masked.
    if (services.transType() == QLatin1String("P"))
        shown = MaskCardNumber(shown);
    services.WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('C') + QString(8, QLatin1Char(' ')) + CrLf);
    CustomerEngine::instance()->SendTimeout(State::AmountEntry);
}

void frmBScreen::showReenteredAmounts(const QString &args)
{
    bool isNumber = false;
    if (args.trimmed().toDouble(&isNumber) < 0 && isNumber)
        return;
    ScreenServices &services = ScreenServices::instance();
    const struct
    {
        const char *typed;
        const char *shown;
    } fields[] = { { "AdjAmtvar", "realAdjAmtFieldvar" }, { "RetAmtvar", "RetAmtFieldvar" } };
    for (const auto &field : fields) {
        const qint64 cents = amountInCents(FlashStart->GetVariable(QLatin1String(field.typed)));
        if (cents < 0 || cents > MaxAmountCents) {
            frmLogger::instance().Warn(QStringLiteral("Amount on the re-entry screen refused: ")
                                       + QLatin1String(field.typed));
            continue;
        }
        strTypedRealAmt = services.FormatAmount(QString(), cents);
        FlashStart->SetVariable(QLatin1String(field.shown), strTypedRealAmt);
    }
}

void frmBScreen::cancel(const QString &args)
{
    CustomerEngine *engine = CustomerEngine::instance();
    ScreenServices &services = ScreenServices::instance();
    const QString cancelled = QStringLiteral("2010");
    if (isOneOf(args, { "ENTERACC_STA", "INVALID_ACC_STA", "NO_ACC_STA", "ENTERCCNUM_STA", "INVALID_CCNUM_STA",
                        "NO_CCNUM_STA", "SEL_PAYMENT_STA" })) {
        services.LogException(QStringLiteral("AEX"), QStringLiteral("T"), cancelled, QString());
        engine->SetTimeout(State::TransactionCancelled, 1);
    } else if (args == QLatin1String("ADD_REF_PROMPT_STA")) {
        engine->SendTimeout(State::Authorisation);
    } else if (isOneOf(args, { "ENTERAMT_STA", "ENTERREF_STA", "REENTERREF_STA", "NOCAS_PRINT_STA", "SEL_DACC_STA",
                               "SEL_CACC_STA" })) {
        engine->SetTimeout(State::TransactionCancelled, 1);
        services.LogException(QStringLiteral("AEX"), QStringLiteral("T"), cancelled, QString());
        engine->CancelTransaction();
    } else if (args == QLatin1String("NEXTBUSSDT_STA")) {
        engine->NextBussDateOption(false);
    } else if (args == QLatin1String("RETRY_PROMPT_STA")) {
        engine->ReenteramtOptionState();
    } else if (isOneOf(args, { "TRANS_OK_PRINT_STA", "TRANS_3P_PRINT_STA", "TRANS_NO_PRINT_STA" })) {
        engine->ExitTransaction();
        engine->SetTimeout(State::FurtherTransactionOffer, 1);
    } else if (isOneOf(args, { "TRANS_TOUT_XTRY_STA", "TRANS_TOUT_XTRY_XPRN_STA", "TRANS_XOUTPUT_STA",
                               "TRANS_XOUTPUT_XPRN_STA", "TRANS_XFEEDER_STA", "TRANS_XFEEDER_XPRN_STA" })) {
        engine->SendTimeout(State::FaultScreenCancelled);
    } else if (isOneOf(args, { "TRANS_XORDER_STA", "TRANS_XORDER_XPRN_STA" })) {
        engine->SafeOutOfOrder(false);
    } else if (args == QLatin1String("NEXT_TRANS_PROMPT_STA")) {
        engine->SendTimeout(State::TransactionEnd);
        FlashStart->SetVariable(QStringLiteral("AccNameFieldvar"), QString());
    } else if (isOneOf(args, { "TRX_PROBLEM", "TRX_CARD_FEE_OVER", "TRX_HOT_CARD", "TRX_EXP_CARD", "TRX_IRR_ACC",
                               "TRX_IRR_CARD", "TRX_EXCEED_LIMIT" })) {
        engine->SetTimeout(State::HostRejectClosed, 1);
    }
}

void frmBScreen::print(const QString &args)
{
    CustomerEngine *engine = CustomerEngine::instance();
    if (args == QLatin1String("ENGIMAGE"))
        engine->PrnCASwImage(true, 1);
    else if (args == QLatin1String("CHIIMAGE"))
        engine->PrnCASwImage(true, 2);
    else if (args == QLatin1String("IMAGE"))
        engine->PrnCASwImage(true, 0);
    else if (args == QLatin1String("NOIMAGE"))
        engine->PrnCASwImage(false, 0);
    else if (isOneOf(args, { "TRANS_TOUT_XTRY_STA", "TRANS_XOUTPUT_STA", "TRANS_XFEEDER_STA" }))
        engine->PrnCASwImage(true, 0);
    else if (args == QLatin1String("TRANS_XORDER_STA"))
        engine->SafeOutOfOrder(true);
}
