// What the kiosk does for each command the customer screen's movie sends:
// the engine's commands, with the fields the customer typed read from the
// movie.

#include "kiosk/controller/engine/CustomerCommands.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/TypedAmount.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Exact, case-sensitive comparison; a name that differs in any character is not found.
bool isOneOf(const QString &args, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (args == QLatin1String(name))
            return true;
    return false;
}

} // namespace

// Runs for each FSCommand signal of the movie that setMovie connected. A command or argument that
// no branch names falls through without effect. For Confirm, and in places for Cancel, Clear and
// Print, args is the label of the screen the customer was on, and it decides what the command
// means.
void frmBScreen::FlashStart_FSCommand(const QString &command, const QString &args)
{
    // This is called as a slot, and Qt does not support exceptions leaving a slot through the
    // signal that called it. A standard exception from the engine or from reading a field
    // therefore ends here as a log entry.
    try {
        if (command == QLatin1String("BeginTrans")) {
            m_closeAdverts();
            m_commands.SendTimeout(CustomerState::LanguageChoice);
        } else if (command == QLatin1String("SelLanguage")) {
            // Any argument but "English" selects movie 2. When that language is already loaded,
            // ScnLangSwitch returns at once and the movie is not reloaded.
            ScnLangSwitch(args == QLatin1String("English") ? 1 : 2);
            m_commands.BeforeSelPaymentState();
        } else if (command == QLatin1String("SelPayment")) {
            if (args == QLatin1String("Deposit"))
                m_commands.SendTimeout(CustomerState::AccountNumberEntry);
            else if (args == QLatin1String("CreditCard"))
                m_commands.SendTimeout(CustomerState::CardNumberEntry);
        } else if (command == QLatin1String("Confirm")) {
            confirm(args);
        } else if (command == QLatin1String("Cancel")) {
            m_commands.cancel(args);
            // The engine's cancel runs first; the account name is then emptied in the movie, which
            // otherwise keeps its variable for the next customer.
            if (args == QLatin1String("NEXT_TRANS_PROMPT_STA"))
                FlashStart->SetVariable(QStringLiteral("AccNameFieldvar"), QString());
        } else if (command == QLatin1String("Clear")) {
            if (args == QLatin1String("REENTERAMT_STA"))
                m_commands.SetTimeout(CustomerState::ReenteredAmountTimeout, 1);
        } else if (command == QLatin1String("AccSel")) {
            m_commands.selectAccount(args);
        } else if (command == QLatin1String("Print")) {
            print(args);
        } else if (command == QLatin1String("KeyPad")) {
            m_commands.ResetTimeout();
        } else if (command == QLatin1String("ReenterAmt")) {
            showReenteredAmounts(args);
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// Each branch reads only the field that belongs to the screen named in args, at the moment of the
// press. A label without a branch does nothing.
void frmBScreen::confirm(const QString &args)
{
    if (isOneOf(args, { "ENTERACC_STA", "ENTERCCNUM_STA", "INVALID_ACC_STA", "INVALID_CCNUM_STA", "NO_ACC_STA" })) {
        // Account and card screens share this one field, so the label goes along to tell the
        // engine which kind of number it is checking.
        TypedNumber = FlashStart->GetVariable(QStringLiteral("AccFieldvar"));
        m_commands.CheckAccState(TypedNumber, args);
    } else if (args == QLatin1String("ENTERAMT_STA")) {
        // The field shows thousands commas; "1,234.50" is handed over as "1234.50".
        m_commands.confirmAmount(
            FlashStart->GetVariable(QStringLiteral("DepAmtFieldvar")).remove(QLatin1Char(',')));
    } else if (args == QLatin1String("ADD_REF_PROMPT_STA")) {
        m_commands.SendTimeout(CustomerState::ReferenceEntry);
    } else if (isOneOf(args, { "ENTERREF_STA", "REENTERREF_STA" })) {
        // Set before the engine is asked and cleared again when it refuses, so a refused reference
        // does not stay behind in the public field.
        strTypedRef = FlashStart->GetVariable(QStringLiteral("RefNoFieldvar"));
        if (!m_commands.confirmReference(strTypedRef))
            strTypedRef.clear();
    } else if (args == QLatin1String("REENTERAMT_STA")) {
        m_commands.confirmReenteredAmount(FlashStart->GetVariable(QStringLiteral("AdjAmtvar")));
    } else if (isOneOf(args, { "NEXTBUSSDT_STA", "NOCAS_PRINT_STA" })) {
        // One engine call serves both screens; the flag is true for NEXTBUSSDT_STA and false for
        // NOCAS_PRINT_STA.
        m_commands.confirmGoingOn(args == QLatin1String("NEXTBUSSDT_STA"));
    } else if (args == QLatin1String("RETRY_EXCEED_STA")) {
        m_commands.ReenteramtOptionState();
    } else if (args == QLatin1String("RETRY_PROMPT_STA")) {
        m_commands.ContinueTransaction();
        // The wait is the site's "100B" timer plus 4, so a setting of 60 gives 64. The sum is
        // narrowed to qint16 and has to stay at or below 32767.
        m_commands.SetTimeout(
            CustomerState::ScannerSilent, qint16(m_site.timers[QStringLiteral("100B")] + 4));
    } else if (args == QLatin1String("NEXT_TRANS_PROMPT_STA")) {
        m_commands.NextTransaction(false);
    } else if (args == QLatin1String("RETRY_EXCEED_NOCHQ_STA")) {
        // Asked at the press, not remembered from when the screen came up: true cancels the
        // transaction, false offers the re-entry options.
        if (m_commands.retryExceeded())
            m_commands.SendTimeout(CustomerState::TransactionCancelled);
        else
            m_commands.ReenteramtOptionState();
    }
}

void frmBScreen::showReenteredAmounts(const QString &args)
{
    bool isNumber = false;
    if (args.trimmed().toDouble(&isNumber) < 0 && isNumber)
        return;
    // Pairs the variable the customer types into with the one that displays it. Both pairs write
    // strTypedRealAmt, so their order matters: when both amounts are valid, the one from RetAmtvar
    // remains.
    const struct
    {
        const char *typed;
        const char *shown;
    } fields[] = { { "AdjAmtvar", "realAdjAmtFieldvar" }, { "RetAmtvar", "RetAmtFieldvar" } };
    for (const auto &field : fields) {
        const qint64 cents = amountInCents(FlashStart->GetVariable(QLatin1String(field.typed)));
        // Refuses text that is no amount (-1) and anything above 99,999,999.99. The display field
        // keeps its former value, and the other pair is still handled.
        if (cents < 0 || cents > MaxAmountCents) {
            frmLogger::instance().Warn(QStringLiteral("Amount on the re-entry screen refused: ")
                                       + QLatin1String(field.typed));
            continue;
        }
        strTypedRealAmt = FormatAmount(QString(), cents);
        FlashStart->SetVariable(QLatin1String(field.shown), strTypedRealAmt);
    }
}

// The flag says whether the image is printed. The three TRANS_ screens that print do exactly what
// IMAGE does; TRANS_XORDER_STA prints nothing here and calls SafeOutOfOrder instead.
void frmBScreen::print(const QString &args)
{
    if (args == QLatin1String("ENGIMAGE"))
        m_commands.PrnCASwImage(true, 1);
    else if (args == QLatin1String("CHIIMAGE"))
        m_commands.PrnCASwImage(true, 2);
    else if (args == QLatin1String("IMAGE"))
        m_commands.PrnCASwImage(true, 0);
    else if (args == QLatin1String("NOIMAGE"))
        m_commands.PrnCASwImage(false, 0);
    else if (isOneOf(args, { "TRANS_TOUT_XTRY_STA", "TRANS_XOUTPUT_STA", "TRANS_XFEEDER_STA" }))
        m_commands.PrnCASwImage(true, 0);
    else if (args == QLatin1String("TRANS_XORDER_STA"))
        m_commands.SafeOutOfOrder(true);
}
