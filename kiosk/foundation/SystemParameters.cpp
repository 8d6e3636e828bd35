/*
 * Loads the machine's settings row and the customer time-outs from the database into memory. Both
 * loaders follow one path: test the connection in gSettings, read the rows, convert the fields,
 * and let a conversion failure travel as an exception to their own catch, which logs it and
 * returns false. GetSysParam fills the program-wide SP, GetSysTimer the object it is given.
 * Neither undoes what it stored before a failure, so a false result can leave a mix of new and
 * earlier values.
 */
#include "kiosk/foundation/SystemParameters.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <limits>

SystemParams SP;

namespace {

// The order of the columns is the index that GetSysParam reads by, 0 for MACH_ID up to 22 for
// SPLIT_DEP; a column put in the middle moves those that follow it.
const QString SystemParamStatement = QStringLiteral(
    "SELECT MACH_ID, IP_ADDRESS, BANK_CODE, BANK_NAME, BRANCH_CODE, "
    "BRANCH_NAME, MACH_MODE, PROGRAM_VER, PROGRAM_DATE, BIN_CAP, "
    "BIN_THRESHOLD, RETRACT_BIN, RETRACT_THRESHOLD, CR_THRESHOLD, "
    "JOURNAL_RETENTION, KEEP_PERIOD, REENTER_AMT, CHQ_IMAGE, "
    "FRONT_CROSSING, HKICL_ENDORSE, BANK_ENDORSE, MI_KEEP_PERIOD, SPLIT_DEP "
    "FROM SYSTEM_PARAM");

[[noreturn]] void conversionFailure(const QString &column, const QVariant &value)
{
    throw ZarnError(13, QStringLiteral("ZarnKiosk"),
                    QStringLiteral("Type mismatch: %1 = \"%2\"").arg(column, value.toString()));
}

QString textColumn(const Recordset &rows, int index, const QString &fallback = QString())
{
    const QVariant value = rows.field(index);
    return value.isNull() ? fallback : value.toString().trimmed();
}

// A 16-bit whole number as the column stores it; anything else is a failure.
int smallInteger(const Recordset &rows, int index, int fallback)
{
    const QVariant value = rows.field(index);
    if (value.isNull())
        return fallback;
    bool ok = false;
    // Reading through text accepts a number stored as text, with blanks around it or with
    // decimals. The range is tested before rounding: 2.5 gives 3, but 32767.4 is refused.
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        conversionFailure(rows.columns().value(index), value);
    return int(qRound(number));
}

bool switchColumn(const Recordset &rows, int index, bool fallback)
{
    const QVariant value = rows.field(index);
    // Null has to be caught before StoredSwitch, which would find no number in its empty text and
    // turn a missing value into a failure.
    if (value.isNull())
        return fallback;
    const std::optional<bool> set = StoredSwitch(value);
    // This tests whether a value was recognised, not whether the switch is on.
    if (!set)
        conversionFailure(rows.columns().value(index), value);
    return *set;
}

} // namespace

Recordset ReadSystemParamRow(Database &conn)
{
    return conn.query(SystemParamStatement);
}

std::optional<bool> StoredSwitch(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

const QStringList &SystemTimerSeconds::codes()
{
    // A code's position here is its position in m_seconds, so the list and the array must keep the
    // same length.
    static const QStringList list = {
        QStringLiteral("100A"), QStringLiteral("100B"), QStringLiteral("100C"), QStringLiteral("100D"),
        QStringLiteral("100E"), QStringLiteral("100F"), QStringLiteral("100G"), QStringLiteral("100H"),
        QStringLiteral("100I"), QStringLiteral("100J"), QStringLiteral("100K"), QStringLiteral("200A"),
        QStringLiteral("200B"), QStringLiteral("200C"),
    };
    return list;
}

int SystemTimerSeconds::operator[](const QString &code) const
{
    const qsizetype index = codes().indexOf(code);
    return index < 0 ? 0 : m_seconds[index];
}

bool SystemTimerSeconds::set(const QString &code, int seconds)
{
    const qsizetype index = codes().indexOf(code);
    if (index < 0)
        return false;
    m_seconds[index] = seconds;
    return true;
}

bool GetSysParam()
{
    try {
        if (!gSettings.DBConn)
            return false;
        const Recordset rows = ReadSystemParamRow(*gSettings.DBConn);
        // The entry a failed GetRst writes, with the statement.
        if (rows.isFailed())
            logErrorEntry({ 0, QStringLiteral("SQLite"), rows.error() }, QStringLiteral("GetRst"),
                          QStringLiteral("Error SQL ") + SystemParamStatement);
        if (!rows.hasRows())
            return false;
        // Fields are set in column order, so a failure leaves the earlier
        // ones loaded and the later ones as they were.
        SP.strMachID = textColumn(rows, 0);
        SP.strIPAddress = textColumn(rows, 1);
        SP.strBankCode = textColumn(rows, 2);
        SP.strBankName = textColumn(rows, 3);
        SP.strBranchCode = textColumn(rows, 4);
        SP.strBranchName = textColumn(rows, 5);
        SP.strMachMode = textColumn(rows, 6);
        SP.intProgramVer = smallInteger(rows, 7, 0);
        SP.strProgramDate = textColumn(rows, 8);
        SP.intBinCap = smallInteger(rows, 9, 0);
        SP.intBinThreshold = smallInteger(rows, 10, 0);
        SP.intRetractBin = smallInteger(rows, 11, 0);
        SP.intRetractThreshold = smallInteger(rows, 12, 0);
        SP.intCRThreshold = smallInteger(rows, 13, 0);
        // The fallbacks apply to a Null column alone; a stored 0 is kept. Some differ from the
        // initial values in SystemParams, which stay in force if no row is loaded: blnReenterAmt
        // is then false, but true for a Null.
        SP.intJournalRetention = smallInteger(rows, 14, 90);
        SP.intKeepPeriod = smallInteger(rows, 15, 30);
        SP.blnReenterAmt = switchColumn(rows, 16, true);
        SP.blnChqImage = switchColumn(rows, 17, true);
        SP.blnFrontCrossing = switchColumn(rows, 18, true);
        SP.blnHKICLEndorse = switchColumn(rows, 19, false);
        SP.blnBankEndorse = switchColumn(rows, 20, true);
        SP.intMIKeepPeriod = smallInteger(rows, 21, 90);
        SP.blnSplitDep = switchColumn(rows, 22, false);
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetSysParam"));
        return false;
    }
}

bool GetSysTimer(SystemTimerSeconds &timers)
{
    try {
        if (!gSettings.DBConn)
            return false;
        Recordset rows = GetRst(*gSettings.DBConn, QStringLiteral("SELECT TIMER_CODE, TIMER_NAME, TIMER_SEC FROM SYSTEM_TIMER"));
        if (!rows.hasRows())
            return false;
        for (; !rows.EOF_(); rows.MoveNext()) {
            const QString code = rows.field(0).toString();
            // A row with another code is passed over before its seconds are looked at, so an
            // unreadable value there does not stop the load. The match is exact: "100a" is passed
            // over too.
            if (!SystemTimerSeconds::codes().contains(code))
                continue;
            const QVariant seconds = rows.field(2);
            // smallInteger would turn a Null into its fallback of 0, so it is refused here first.
            if (seconds.isNull())
                conversionFailure(QStringLiteral("TIMER_SEC of ") + code, seconds);
            // With a code listed twice the later row wins; a code with no row keeps what timers
            // held before.
            timers.set(code, smallInteger(rows, 2, 0));
        }
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetSysTimer"));
        return false;
    }
}
