/*
 * Records machine events in up to three places. LogException tells the card host first, then
 * stores the table row through LogEvent, then writes the journal lines. LogEvent decides whether
 * the row carries the deposit's transaction keys, and InsertEventLog does the storing. The
 * look-ups at the end read the same database and give empty text when it is not open.
 */
#include "kiosk/foundation/EventLog.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/HostExceptionSink.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

namespace {

// Without a host agent only a warning is logged; the caller still goes on to the table and the
// journal.
void sendToHost(const QString &msgType, const QString &code, const Deposit &deposit)
{
    if (!KioskStatus::instance().flags.HostOnline || (msgType != QLatin1String("OEX") && msgType != QLatin1String("AEX")))
        return;
    HostExceptionSink *host = HostExceptionSink::instance();
    if (!host) {
        frmLogger::instance().Warn(QStringLiteral("No host agent to send exception ") + code);
        return;
    }
    if (msgType == QLatin1String("OEX"))
        host->sendOEX(code);
    else
        host->sendAEX(code, deposit);
}

// What an event of no transaction is logged with.
const Deposit &noDeposit()
{
    // Its strdt is empty, so LogEvent takes it as having no open transaction and stores HEAD_ID 0
    // and a Null DT.
    static const Deposit none;
    return none;
}

} // namespace

void LogException(const QString &msgType, const QString &severity, const QString &code, const QString &text)
{
    LogException(noDeposit(), msgType, severity, code, text);
}

void LogException(const Deposit &deposit, const QString &msgType, const QString &severity, const QString &code,
                  const QString &text)
{
    sendToHost(msgType, code, deposit);
    LogEvent(deposit, severity, code, text);
    // If the code has no description, the journal line is just the code followed by the dash.
    // Lines are wrapped to 42 characters at blanks.
    WriteJournal(WrapText(code + QStringLiteral(" - ") + GetExceptionDesc(code), 42, WrapMode::AtBlanks));
    WriteJournal(FormatJournalDateTime(Clock::instance().now()));
}

bool LogEvent(const QString &severity, const QString &code, const QString &text)
{
    return LogEvent(noDeposit(), severity, code, text);
}

bool LogEvent(const Deposit &deposit, const QString &severity, const QString &code, const QString &text)
{
    const TransHeadRecord &open = deposit.tr;
    // The clock is read once, so LOG_DT and LOG_TM cannot fall on different sides of midnight.
    const QDateTime now = Clock::instance().now();
    // A filled business date marks the transaction as open. A severity "H" event during a deposit
    // is still stored without the deposit's keys, so it never counts as that transaction's
    // exception code.
    const bool transactionOpen = severity == QLatin1String("T") && !open.strdt.isEmpty();
    return InsertEventLog(now.date().toString(Qt::ISODate), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          SP.strMachID, transactionOpen ? open.intheadid : 0,
                          transactionOpen ? open.strdt : QString(), severity, code,
                          transactionOpen ? open.straccno : QString(), QString(), text);
}

bool InsertEventLog(const QString &logDt, const QString &logTm, const QString &machId, int headId,
                    const QString &dt, const QString &seveLevel, const QString &excepCode, const QString &accNo,
                    const QString &chqId, const QString &event)
{
    const QString procedure = QStringLiteral("InsertEventLog");
    if (!gSettings.DBConn) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QStringLiteral("The database is not open") }, procedure);
        return false;
    }
    // Values are bound, not joined into the SQL, so quotes in the event text do no harm. The
    // account number is masked here, which covers every caller; the event text is stored as it was
    // given.
    return gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO EVENT_LOG (LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, "
                       "SEVE_LEVEL, EXCEP_CODE, ACC_NO, CHQ_ID, EVENT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { logDt, logTm, machId, headId, dt.isEmpty() ? QVariant() : QVariant(dt), seveLevel, excepCode,
          maskStoredCardNumber(accNo), chqId, event },
        procedure);
}

QString GetExceptionDesc(const QString &code)
{
    if (!gSettings.DBConn)
        return QString();
    const Recordset rows =
        GetRst(*gSettings.DBConn, QStringLiteral("SELECT EXCEP_DESC FROM ERR_EXCEPTION WHERE EXCEP_CODE = ?"), { code });
    return rows.hasRows() ? rows.field(0).toString() : QString();
}

QString GetTransExceptionCode(const QString &machId, int headId, const QString &dt)
{
    if (!gSettings.DBConn)
        return QString();
    // The bound values must stay in the order in which the query uses its three placeholders:
    // machine, head, date.
    const Recordset rows = GetRst(*gSettings.DBConn,
                                  TransExceptionCodeQuery(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")),
                                  { machId, headId, dt });
    return rows.hasRows() ? rows.field(0).toString() : QString();
}

// The arguments become part of the SQL as they stand, so pass placeholders or column names, not
// values. GLOB must match the whole code: "0123" fits, "13" and "01234" do not. LOG_TM has whole
// seconds only, so rowid settles which of two events in the same second came first.
QString TransExceptionCodeQuery(const QString &machId, const QString &headId, const QString &dt)
{
    // Four digits only: the transaction markers "1", "13" and "16" are left out.
    return QStringLiteral("SELECT EXCEP_CODE FROM EVENT_LOG WHERE MACH_ID = ") + machId
        + QStringLiteral(" AND HEAD_ID = ") + headId + QStringLiteral(" AND DT = ") + dt
        + QStringLiteral(" AND SEVE_LEVEL = 'T' AND EXCEP_CODE GLOB '[0-9][0-9][0-9][0-9]' "
                         "ORDER BY LOG_TM ASC, rowid ASC LIMIT 1");
}
