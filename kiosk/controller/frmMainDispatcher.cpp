// The customer state dispatcher: what entering each state does. One table
// holds every state's screen, time-out and next state; the states with work
// of their own name it in their row.

#include "kiosk/controller/CustomerMovie.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/frmAgent.h"

#include <algorithm>

namespace {

// Handled by PANELTIMEOUT itself before the table is searched, so it has no row there.
constexpr qint32 ReturnToIdle = 1001;

// Joins the three flags in the order Pan, San1, San2, so "100" means that only the main number was
// found and "110" that the first secondary number was found too.
QString presenceText(const CardInfoRecord &CardInfo)
{
    return QString::number(CardInfo.PanFound) + QString::number(CardInfo.San1Found) + QString::number(CardInfo.San2Found);
}

// A secondary number of twelve zeros is no number.
QString shownSecondary(const QString &number, int type)
{
    return number == QLatin1String("000000000000") ? QString() : FormatAccNo2(number, type);
}

} // namespace

// Each row gives the state, its screen, the timer code, extra seconds, the next state, and the
// work before and after the screen. { 70, 70, "100K", 5, 1020 } shows screen 70 and enters 1020
// after the 100K time plus five seconds. A screen of -1 leaves the present one up, as in the steps
// that only do work, and a next state of 0 arms no time-out. State 87 borrows the screen of 23 but
// times out to 1021 instead of 54.
const std::vector<frmMain::StateRow> &frmMain::stateTable()
{
    using M = frmMain;
    const auto closing = &M::enterChequeStageState;
    // Built once, on the first call, and never changed afterwards, so the row pointers that
    // stateRow hands out stay valid.
    static const std::vector<StateRow> table = [&] {
        std::vector<StateRow> rows = {
            // Idle, welcome and card stage.
            { 1, 1, "200A", 0, 1002 },
            { 2, 2, "200A", 0, 1002 },
            { 3, 3, "100A", 0, 1007 },
            { 5, 5, "100G", 0, 54, &M::enterLanguageChoice },
            { 39, 39, "100A", 0, 1007 },
            { 42, 42, "100A", 0, 1007 },
            { 45, 45, "100A", 0, 1007 },
            { 46, 46, "100A", 0, 1007 },
            { 55, 55 },
            { 56, 56, "100K", 0, ReturnToIdle },
            { 1002, -1, nullptr, 0, 0, nullptr, &M::enterAdvertisements },
            { 1007, -1, nullptr, 0, 0, nullptr, &M::enterCardNotTaken },
            { 1100, 52 },
            // Deposit entry.
            { 4, 4, nullptr, 0, 0, nullptr, &M::enterAuthorisation },
            { 6, 6, "100F", 0, 54 },
            { 7, 7, "100F", 0, 54 },
            { 8, 8, "100F", 0, 54 },
            { 9, 9, "100E", 0, 54, &M::enterAmountEntry },
            { 10, 10, "100E", 0, 1010, nullptr, &M::enterReferenceEntry },
            // The reference again, after the account's rule refused it.
            { 22, 22, "100E", 0, 1010, nullptr, &M::enterReferenceEntry },
            { 12, 12, "100H", 0, 54 },
            { 13, 13, "100H", 0, 54 },
            { 23, 23, "100J", 0, 54 },
            { 24, 24, "100J", 0, 54 },
            { 54, 54, "100K", 0, ReturnToIdle, nullptr, &M::enterCustomerTimeout },
            { 71, 71, "100E", 0, 54 },
            { 87, 23, "100J", 0, 1021 },
            { 101, 101, "100G", 0, 54 },
            { 102, 102, "100F", 0, 54 },
            { 103, 103, "100F", 0, 54 },
            { 104, 104, "100F", 0, 54 },
            { 105, 105, nullptr, 3, 1 },
            { 107, 107, nullptr, 3, 1 },
            { 1003, -1, nullptr, 0, 0, nullptr, &M::enterAccountChoice },
            { 1010, -1, nullptr, 0, 0, nullptr, &M::enterReferenceNotGiven },
            { 1021, -1, nullptr, 0, 0, nullptr, &M::enterNextBussDateNotAnswered },
            { 1022, -1, nullptr, 0, 0, nullptr, &M::enterDepositReplyLost },
            { 1023, -1, nullptr, 0, 0, nullptr, &M::enterScannerSilent },
            { 1051, -1, nullptr, 0, 0, nullptr, &M::enterDepositRequestAgain },
            // Cheque, closing and fault states.
            { 11, 11, "100E", 0, 1013, nullptr, closing },
            { 25, 25 },
            { 26, 26 },
            { 27, 27 },
            { 28, 28 },
            { 29, 29, "100B", 0, 1014 },
            { 30, 30, "100K", 0, 1014 },
            { 32, 32, "100I", 0, 1006 },
            { 34, 34, "100I", 0, 1006 },
            { 35, 35 },
            { 36, 36, "100K", 0, 1018 },
            { 37, 37, "100K", 0, ReturnToIdle, nullptr, closing },
            { 38, 38, "200C", 0, ReturnToIdle, nullptr, closing },
            { 51, 51, "100K", 0, 53 },
            { 53, 53, nullptr, 0, 0, &M::recordOutOfService, closing },
            { 57, 57, "100K", 0, ReturnToIdle, nullptr, closing },
            { 58, 58 },
            { 59, 59, "100I", 0, 1015 },
            { 60, 60, "100I", 0, 1015 },
            { 61, 61, "100I", 0, 1006 },
            { 62, 62, "100I", 0, 1006 },
            { 63, 63, "100I", 0, 1006 },
            { 64, 64, "100I", 0, 1006 },
            { 65, 65, "100I", 0, 1012 },
            { 66, 66, "100I", 0, 1012 },
            { 68, 68 },
            { 69, 69, "100K", 0, 1014 },
            { 70, 70, "100K", 5, 1020 },
            { 98, 53, nullptr, 0, 0, nullptr, closing },
            { 99, 53, nullptr, 0, 0, nullptr, closing },
            { 100, 53, nullptr, 0, 0, nullptr, closing },
            { 1016, 52 },
        };
        for (qint32 st : { 40, 41, 43, 44, 47, 48, 49, 50 })
            rows.push_back({ st, st, "100K", 0, ReturnToIdle });
        for (qint32 st = 80; st <= 86; ++st)
            rows.push_back({ st, st, "100K", 0, 1009 });
        // These steps have no screen or time-out in their rows; the shared handler decides both
        // what is done and which state follows.
        for (qint32 st : { 1005, 1006, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1017, 1018, 1019, 1020, 1102 })
            rows.push_back({ st, -1, nullptr, 0, 0, nullptr, closing });
        // stateRow searches by halving, so the rows must be in ascending order, whatever order
        // they are written in above. Each state may have one row only: of two equal ones just one
        // would be found, and this sort does not fix which.
        std::sort(rows.begin(), rows.end(), [](const StateRow &a, const StateRow &b) { return a.state < b.state; });
        return rows;
    }();
    return table;
}

const frmMain::StateRow *frmMain::stateRow(qint32 st)
{
    const std::vector<StateRow> &table = stateTable();
    // The search stops at the first row not below the wanted state, so the match must be checked.
    // Asking for 33, which has no row, lands on 34 and gives nullptr.
    const auto row = std::lower_bound(table.begin(), table.end(), st,
                                      [](const StateRow &r, qint32 value) { return r.state < value; });
    return row != table.end() && row->state == st ? &*row : nullptr;
}

// Needs the movie to be loaded, since FlashStart is used without a test.
void frmMain::showStateScreen(qint32 screenState)
{
    frmBScreen::instance().FlashStart->TGotoLabel(QStringLiteral("/"), frmBScreen::FlashLName(screenState));
}

void frmMain::armTimeout(qint32 ST, const char *timerCode, int extraSeconds)
{
    // Without a timer code only the extra seconds count: states 105 and 107 go to state 1 after
    // three seconds.
    const int seconds = (timerCode ? ::TimerSeconds[QLatin1String(timerCode)] : 0) + extraSeconds;
    SetTimeout(ST, qint16(seconds));
}

// Enters the state held in NextState. The order is fixed: image, work before the screen, screen,
// time-out, work after the screen. A state's own work can therefore prepare the screen's
// variables, or replace the time-out its row has just armed.
void frmMain::PANELTIMEOUT()
{
    try {
        // Saved before state is overwritten, because the time-out steps 54, 1013 and 1014 choose
        // their exception code by the state the customer was left in.
        PrevState = state;
        state = NextState;
        frmBScreen &screen = frmBScreen::instance();
        // States 28 and 29 bring up the DISPLAY image and 26 leaves the image as it is; all
        // others, idle included, replace it.
        if (state == 28 || state == 29)
            screen.ShowImage(QStringLiteral("DISPLAY"));
        else if (state != 26)
            screen.ShowImage(QString());
        if (state == ReturnToIdle) {
            GoIdle();
            return;
        }
        // A state without a row has already become the current one, but gets no screen, time-out
        // or work.
        const StateRow *row = stateRow(state);
        if (!row)
            return;
        if (row->before)
            (this->*row->before)();
        if (row->screen >= 0)
            showStateScreen(row->screen);
        // Armed ahead of the work after the screen on purpose: state 10 first gets 1010 from its
        // row, then enterReferenceEntry changes that to 54 for a payment. The other way round, the
        // row would undo the handler's choice.
        if (row->next != 0)
            armTimeout(row->next, row->timerCode, row->seconds);
        if (row->after)
            (this->*row->after)();
    } catch (const std::exception &e) {
        // The state change made above is not taken back, so after an exception the kiosk stays in
        // the new state with whatever steps were already done.
        logException(e, QStringLiteral("PANELTIMEOUT"));
    }
}

// The cheque, closing and fault states do their own work on entry.
void frmMain::enterChequeStageState()
{
    // The returned bool is not looked at, because every row naming this handler has a case in
    // ChequeStageState or internalChequeStageState. A new row needs one there as well.
    ChequeStageState(state);
}

// The event log holds the stop before the out-of-service screen shows, so
// whoever sees the screen finds it recorded.
void frmMain::recordOutOfService()
{
    LogEvent(m_deposit, QStringLiteral("S"), QStringLiteral("999"), QString());
}

// ---- Idle, welcome and card stage ----

void frmMain::enterLanguageChoice()
{
    // Opens the card reader's transaction; the matching transactionEnd comes in states 37 and 57,
    // in a normal endState, or in a customer time-out.
    frmCardReader::instance().transactionBegin();
}

void frmMain::enterAdvertisements()
{
    // With no advertisements to show, the step goes back to idle after one second.
    if (gFlags.AdsAvailable)
        frmShowAdv::instance().Show();
    else
        SetTimeout(ReturnToIdle, 1);
}

void frmMain::enterCardNotTaken()
{
    frmCardReader::instance().CaptureCard();
}

// ---- Deposit entry ----

void frmMain::enterAmountEntry()
{
    // Runs before the screen is shown, so the name and account are already in the movie when
    // screen 9 appears.
    CustomerMovie *movie = frmBScreen::instance().FlashStart;
    movie->SetVariable(QStringLiteral("AccNameFieldvar"), CardInfo.HolderName);
    frmBScreen::instance().TypedNumber = FormatAccNo2(m_deposit.tr.straccno, m_deposit.tr.lngacctype);
    movie->SetVariable(QStringLiteral("AccFieldvar"), frmBScreen::instance().TypedNumber);
}

// A deposit may go on without a reference; a payment may not.
void frmMain::enterReferenceEntry()
{
    // The row has armed 1010, which goes on to state 4 without a reference. For type P the same
    // waiting time leads to the customer time-out instead.
    if (m_deposit.tr.strtranstype == QLatin1String("P"))
        armTimeout(54, "100E", 0);
}

void frmMain::enterAuthorisation()
{
    // Online, this step only starts the availability check and sets no time-out of its own. The
    // rest of the method is the offline path, which opens the transaction without asking the host.
    if (gFlags.HostOnline) {
        mAgent->CheckJoxAvail();
        return;
    }
    frmBScreen::instance().FlashStart->SetVariable(QStringLiteral("RefNoFieldvar"), m_deposit.tr.strrefno);
    m_deposit.tr.intatsn = GetATSN(CounterStep::Current);
    // The head keeps the account and amount from here on (see the online
    // request in mAgent_LinkTest).
    UpdateTransHead(m_deposit.tr);
    OpenTransaction();
    // If nothing has moved the customer on after the 100B time plus four seconds, 1023 treats the
    // scanner as silent.
    armTimeout(1023, "100B", 4);
}

void frmMain::enterAccountChoice()
{
    const QString presence = presenceText(CardInfo);
    CustomerMovie *movie = frmBScreen::instance().FlashStart;
    movie->SetVariable(QStringLiteral("PANFieldvar"),
                       CardInfo.PanFound == 0 ? QString() : FormatAccNo2(CardInfo.Pan, CardInfo.PanType));
    movie->SetVariable(QStringLiteral("SAN1Fieldvar"), shownSecondary(CardInfo.San1, CardInfo.San1Type));
    movie->SetVariable(QStringLiteral("SAN2Fieldvar"), shownSecondary(CardInfo.San2, CardInfo.San2Type));
    const bool creditCard = CardInfo.PanType == 3;
    // Anything but a lone main number goes to a choice screen, 13 for type 3 and 12 for the
    // others. With "100" there is nothing to choose, so the account is taken here and the customer
    // goes straight to the amount in state 9.
    if (presence != QLatin1String("100")) {
        SendTimeout(creditCard ? 13 : 12);
        return;
    }
    // The letter set here matters later: enterReferenceEntry insists on a reference for P and does
    // without one for D.
    m_deposit.tr.strtranstype = creditCard ? QStringLiteral("P") : QStringLiteral("D");
    m_deposit.tr.straccno = CardInfo.Pan;
    m_deposit.tr.lngacctype = CardInfo.PanType;
    QString shown = FormatAccNo2(m_deposit.tr.straccno, m_deposit.tr.lngacctype);
    // A card number reaches the journal masked.
    if (creditCard)
        shown = MaskCardNumber(shown);
    WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('C') + QString(8, QLatin1Char(' '))
                 + QStringLiteral("\r\n"));
    SendTimeout(9);
}

void frmMain::enterReferenceNotGiven()
{
    LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2271"), QString());
    SendTimeout(4);
}

void frmMain::enterNextBussDateNotAnswered()
{
    // No answer counts as a refusal.
    NextBussDateOption(false);
}

void frmMain::enterDepositReplyLost()
{
    // The wait may have ended before this step runs; then nothing is sent and the deposit is left
    // alone.
    if (!blnWaitCQD)
        return;
    mAgent->KeepsendCLT();
    mAgent->sendOEX(QStringLiteral("2116"));
    mAgent->sendCQDC(m_deposit, QStringLiteral("ACQC"), QStringLiteral("4042"));
    // The same code as in the ACQC message above, so the host and the kiosk's own records agree on
    // how the deposit ended.
    CompletionCd = QStringLiteral("4042");
    const QString account = FormatAccNo(m_deposit.tr.straccno, m_deposit.tr.lngacctype,
                                        m_deposit.tr.blncardaccess ? QStringLiteral("True") : QStringLiteral("False"));
    recordReceiptHead(account, QString(), m_deposit.tr.strrefno, m_deposit.tr.strmachid);
    TESKOUTOFORDER(true);
}

void frmMain::enterScannerSilent()
{
    // The attempt is printed and its count of accepted documents stored before SafeOutOfOrder
    // takes the kiosk out of the deposit.
    PrintAttemptSummary();
    m_deposit.tr.intttlchq = OkProcessedDoc;
    bScannerOK = false;
    LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2136"), QString());
    SafeOutOfOrder(true);
}

void frmMain::enterDepositRequestAgain()
{
    // Reads the current number again rather than stepping the counter, before the request is sent
    // once more.
    m_deposit.tr.intatsn = GetATSN(CounterStep::Current);
    mAgent->sendCQDC(m_deposit, QStringLiteral("ACQD"), QStringLiteral("0000"));
}

void frmMain::enterCustomerTimeout()
{
    // Logs the time-out under a code that tells where the customer stopped, then closes what was
    // open. Leaving state 9 gives 2270 and cancels the transaction; leaving 6 gives 2272 and only
    // ends the card reader's transaction.
    const auto exception = [this](const char *code) {
        LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QLatin1String(code), QString());
    };
    switch (PrevState) {
    case 6: case 7: case 8: case 102: case 103: case 104:
        exception("2272");
        frmCardReader::instance().transactionEnd();
        break;
    case 9:
        exception("2270");
        CancelTransaction();
        break;
    case 10:
        exception("2301");
        CancelTransaction();
        break;
    case 12: case 13:
        exception("2141");
        CancelTransaction();
        break;
    case 23:
        exception("2268");
        CancelTransaction();
        break;
    case 24:
        exception("2273");
        CancelTransaction();
        break;
    case 25: case 28:
        exception("2269");
        frmCardReader::instance().transactionEnd();
        break;
    case 71:
        exception("2295");
        CancelTransaction();
        break;
    default:
        // States without a code of their own, such as 5 and 101, come here: no exception is
        // logged, just a line in the program log with the state's number.
        frmCardReader::instance().transactionEnd();
        frmLogger::instance().Info(QStringLiteral("Time out at prevstate ") + QString::number(PrevState));
        break;
    }
    // The return to idle comes after whatever the cancel entered.
    armTimeout(ReturnToIdle, "100K", 0);
}
