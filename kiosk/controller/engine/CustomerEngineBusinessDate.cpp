// The business date of a deposit and the start and clearing of the
// transaction record.

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/businessdate/CutOffRule.h"
#include "kiosk/foundation/businessdate/HolidayCheck.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QLocale>

namespace {

// Opens and clears the record of a deposit and fixes the business date it is booked under. The
// date comes from two rules in turn: weekdayBusinessDate handles weekends and the cut-off, then
// businessDateFrom applies the holiday table. The result names the folders, which are prepared
// before the transaction head is inserted. initTrans opens a deposit from nothing, while
// NextTransaction opens a further one and carries the account and card fields over. Dates are kept
// as text and parsed back with these same formats, so writing and reading must change together.
const QString TransDateText = QStringLiteral("yyyy-MM-dd");
const QString TransDateTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The C locale gives English day names whatever language the system is set to.
QString dayName(const QDate &date)
{
    return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString logDateTime(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The weekday rule: Saturday and Sunday go to Monday; past the cut-off a
// working day goes to the next day, Friday to Monday.
QDate weekdayBusinessDate(const ProgramSettings &settings, const QDateTime &now, bool cutOffPassed, bool logCutOff,
                          bool &moved)
{
    frmLogger &log = frmLogger::instance();
    const QDate today = now.date();
    moved = false;
    // On a weekend the cut-off plays no part: Saturday is moved by two days and Sunday by one,
    // both to Monday, at any hour.
    switch (today.dayOfWeek()) {
    case Qt::Saturday:
        log.Info(QStringLiteral("Today is saturday. DT: ") + logDateTime(now) + QLatin1Char(' ') + dayName(today));
        moved = true;
        return today.addDays(2);
    case Qt::Sunday:
        log.Info(QStringLiteral("Today is sunday. DT: ") + logDateTime(now) + QLatin1Char(' ') + dayName(today));
        moved = true;
        return today.addDays(1);
    default:
        log.Info(QStringLiteral("Today is not saturday/sunday. DT: ") + logDateTime(now) + QLatin1Char(' ')
                 + dayName(today));
        // logCutOff affects only the log, never the date; NextTransaction passes false.
        if (logCutOff)
            log.Info(QStringLiteral("cutOffHour: ") + QString::number(settings.CutOffHour) + QStringLiteral("cutOffMinute: ")
                     + QString::number(settings.CutOffMinute));
        if (!cutOffPassed)
            return today;
        if (logCutOff)
            log.Info(QStringLiteral("Passed the cutoff-time!"));
        moved = true;
        // Past the cut-off, Thursday plus one gives Friday, and Friday plus three gives Monday.
        // The day reached may still be a holiday, which is left to businessDateFrom.
        return today.addDays(today.dayOfWeek() == Qt::Friday ? 3 : 1);
    }
}

} // namespace


// An empty result means that the holiday table could not be read, not that the date is unchanged.
// No deposit may start on it: initTrans returns false and NextTransaction throws.
std::optional<QDate> CustomerEngine::businessDateFrom(const QDate &date)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("BEFORE holiday checking - Business Day: ") + dayName(date));
    const std::optional<QDate> business = cCHECKHOLIDAYFIRST(QDateTime(date, QTime(0, 0)));
    if (!business) {
        log.Error(QStringLiteral("The business date cannot be fixed: the holiday table cannot be read."));
        return std::nullopt;
    }
    log.Info(QStringLiteral("AFTER holiday checking - Business Day: ") + dayName(*business));
    return business;
}

// Besides returning the cut-off flag, this fills strbussdate and strtm of the record, and
// initTrans depends on both.
bool CustomerEngine::checkPassCutOff()
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("before setting tr.strbussdate && tr.strtm && gtmcurrcutoff"));
    const QDateTime now = Clock::instance().now();
    StartCutOffDay(now.date());
    // Only a provisional date; it is replaced below once the weekday and holiday rules have been
    // applied.
    deposit().tr.strbussdate = now.date().toString(TransDateText);
    deposit().tr.strtm = now.toString(TransDateTimeText);
    log.Info(QStringLiteral("after setting tr.strbussdate && tr.strtm && gtmcurrcutoff"));
    bool moved = false;
    const QDate date = weekdayBusinessDate(
        site().settings, now, PastCutOffTime(site().settings, now.time()), true, moved);
    // The flag is only raised here, never lowered. It follows the weekday rule alone: a date that
    // just the holiday table moves on does not set it.
    if (moved)
        SetPassCutOff(true);
    blnTrxPassCutOff = site().status.flags.blnPassCutOff;
    const std::optional<QDate> business = businessDateFrom(date);
    // No business date: the transaction cannot start (see initTrans).
    deposit().tr.strbussdate = business ? business->toString(TransDateText) : QString();
    return site().status.flags.blnPassCutOff;
}

bool CustomerEngine::KelvCutoffHandling()
{
    return true;
}

// The folders of the business date: its batch files and its cheque images.
QString CustomerEngine::businessDateFolder(const QString &bussDate) const
{
    // The path setting and the date are joined without a separator, so the setting must bring its
    // own trailing slash. The same holds for ChqImgPath.
    return site().settings.TempReconPath + FormatShortDate(QDate::fromString(bussDate, TransDateText)) + QLatin1Char('/');
}

// Needs strbussdate to be set already. The batch files and the cheque images get separate trees
// with the same date part; the scanner is given only that date part, not the full path.
void CustomerEngine::prepareBusinessDateFolders(bool logFolder)
{
    const QString shortDate
        = FormatShortDate(QDate::fromString(deposit().tr.strbussdate, TransDateText));
    deposit().BussDateFolder = businessDateFolder(deposit().tr.strbussdate);
    if (logFolder)
        frmLogger::instance().Info(
            QStringLiteral("Business Date Folder @ initTrans : ") + deposit().BussDateFolder);
    CreateFolderTree(deposit().BussDateFolder);
    CreateFolderTree(site().settings.ChqImgPath + shortDate);
    chequeScanner().useImageFolder(shortDate);
}

// The journal time is parsed back from strtm, so it shows when the transaction was started, not
// when the line is written. strtm and strmachid must be filled before the call.
void CustomerEngine::writeTransactionStart()
{
    LogEvent(
        deposit(), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("TRANSACTION START"));
    const QDateTime started = QDateTime::fromString(deposit().tr.strtm, TransDateTimeText);
    WriteJournal(
        FormatJournalDateTime(started) + QString(18, QLatin1Char(' ')) + deposit().tr.strmachid);
}

// Returns false when there is no head id, no business date, or the head cannot be inserted. The
// start is written to event log and journal only after the insert, so neither shows a transaction
// without a head.
bool CustomerEngine::initTrans()
{
    m_session.setReceiptLanguage();
    screen().ClearScnVar();
    if (pocketState().CurrentBinCount > site().params.intBinThreshold)
        RefreshBinInfo();
    StartCutOffDay(Clock::instance().today());
    deposit().tr.strmachid = site().params.strMachID;
    deposit().tr.strdt = Clock::instance().today().toString(TransDateText);
    // The id is asked for by machine and calendar date, so both fields are set first. strdt stays
    // the calendar date even when the deposit is booked under a later business date.
    const std::optional<int> headId = GetNextHeadId(deposit().tr.strmachid, deposit().tr.strdt);
    if (!headId) {
        frmLogger::instance().Error(QStringLiteral("initTrans: no transaction head id; the transaction cannot start."));
        return false;
    }
    deposit().tr.intheadid = *headId;
    m_session.blnRetryExceeded = false;
    checkPassCutOff();
    // The result of checkPassCutOff tells only about the cut-off; an empty strbussdate is the sign
    // that no business date was found.
    if (deposit().tr.strbussdate.isEmpty())
        return false;
    prepareBusinessDateFolders(true);
    if (!InsertTransHead(deposit().tr))
        return false;
    writeTransactionStart();
    return true;
}

// Empties the deposit and the card data together, so anything a following transaction needs must
// be copied out beforehand, as NextTransaction does.
void CustomerEngine::ClearTransaction()
{
    ClearTrans(deposit());
    ClearTransResult(deposit());
    ClearCardInfo(m_session.CardInfo);
    screen().ShowImage(QStringLiteral("CLEAR"));
    m_session.ClearChequeCounters();
    m_session.countreject = 0;
    isNextTransOverCutOff = false;
    isFromNextTrans = false;
    deposit().TransExceptionCode.clear();
}

// passcutoff does not influence the business date, which is worked out afresh; it only decides
// whether the running total and the reference number carry over. Any failure throws to the handler
// at the end, so no later step works on a half-filled record.
void CustomerEngine::NextTransaction(bool passcutoff)
{
    try {
        m_session.setReceiptLanguage();
        // A full copy, not a reference: ClearTransaction empties the record it is taken from.
        const TransHeadRecord kept = deposit().tr;
        ClearTransaction();
        m_session.CardInfo.HasSan1 = false;
        m_session.CardInfo.HasSan2 = false;
        m_session.CardInfo.HasSecondAccount = false;

        // One clock reading serves the whole method, so strdt, strtm and the business date agree
        // even if midnight passes meanwhile.
        const QDateTime now = Clock::instance().now();
        const QDate today = now.date();
        StartCutOffDay(today);
        // Sets the flag either way, unlike checkPassCutOff, so a value left by the previous
        // deposit does not last.
        SetPassCutOff(DepositMovesPastToday(site().settings, now));
        blnTrxPassCutOff = site().status.flags.blnPassCutOff;
        if (pocketState().CurrentBinCount > site().params.intBinThreshold)
            RefreshBinInfo();

        deposit().tr.strmachid = site().params.strMachID;
        deposit().tr.strdt = today.toString(TransDateText);
        const std::optional<int> headId = GetNextHeadId(deposit().tr.strmachid, deposit().tr.strdt);
        if (!headId)
            throw std::runtime_error("no transaction head id");
        deposit().tr.intheadid = *headId;
        deposit().tr.strtm = now.toString(TransDateTimeText);
        // Only the fields copied here survive the clearing; one added to the record later starts
        // empty in the next transaction unless it is added to this list.
        deposit().tr.straccno = kept.straccno;
        deposit().tr.strpancard = kept.strpancard;
        deposit().tr.strtranstype = kept.strtranstype;
        deposit().tr.lngacctype = kept.lngacctype;
        deposit().tr.blncardaccess = kept.blncardaccess;
        deposit().tr.strcardbin = kept.strcardbin;
        deposit().tr.strcardissue = kept.strcardissue;
        deposit().tr.strcardpinretry = kept.strcardpinretry;
        deposit().tr.strcardexp = kept.strcardexp;
        deposit().tr.strcardddata = kept.strcardddata;

        bool moved = false;
        // The moved result is not needed here, since the cut-off flag was already set from
        // DepositMovesPastToday.
        const QDate date = weekdayBusinessDate(
            site().settings, now, PastCutOffTime(site().settings, now.time()), false, moved);
        const std::optional<QDate> business = businessDateFrom(date);
        if (!business)
            throw std::runtime_error("the holiday table cannot be read");
        deposit().tr.strbussdate = business->toString(TransDateText);
        prepareBusinessDateFolders(false);
        if (!InsertTransHead(deposit().tr))
            throw std::runtime_error("the transaction head cannot be written");
        if (passcutoff) {
            deposit().tr.curttlamt = kept.curttlamt;
            deposit().tr.strrefno = kept.strrefno;
        } else {
            screen().ClearScnVar();
        }
        writeTransactionStart();

        isNextTransOverCutOff = false;
        isFromNextTrans = false;
        // The later business date takes precedence: if the receipt printer is down as well,
        // NextBusinessDateNotice is still the state that follows. AmountEntry is reached directly
        // only when neither case applies.
        if (site().status.flags.blnPassCutOff) {
            isNextTransOverCutOff = true;
            isFromNextTrans = true;
            SendTimeout(CustomerState::NextBusinessDateNotice);
        } else if (!m_session.ReceiptPrinterWorking()) {
            isFromNextTrans = true;
            SendTimeout(CustomerState::NoReceiptNotice);
        } else {
            SendTimeout(CustomerState::AmountEntry);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("NEXTTRANSACTION"));
    }
}
