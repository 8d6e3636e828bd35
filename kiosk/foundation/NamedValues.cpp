/*
 * Reads and writes small texts by name in TEMP_TABLE and keeps the current cut-off cached in the
 * kiosk's status flags. The forms without a connection check that the program's own is open and
 * then hand over to the forms that take one. Failures are logged with the SQL statement and told
 * to the caller by return value or flag, not thrown by this code. fntCutOffTime sits on top of
 * these: it fills the cache from the stored value and writes both when the cut-off changes.
 */
#include "kiosk/foundation/NamedValues.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

const QString ReadStatement = QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = ?");
// Both programs write some names: one statement inserts or updates, so two
// writers can never leave two rows or lose the row between look-up and insert.
const QString StoreStatement = QStringLiteral("INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES (?, ?) "
                                              "ON CONFLICT (VAR_NM) DO UPDATE SET VAR_VALUE = excluded.VAR_VALUE");
const QString CutOffFormat = QStringLiteral("dd/MM/yyyy HH:mm");

// The error entry of a named-value operation: the statement follows the
// procedure line.
void logFailure(const QString &description, const QString &procedure, const QString &statement)
{
    frmLogger::instance().Error(errorEntryText({ 0, QStringLiteral("SQLite"), description }, procedure)
                                + QStringLiteral("\r\n") + statement);
}

} // namespace

bool SetNVR(Database &conn, const QString &name, const QString &value)
{
    const Recordset result = conn.query(StoreStatement, { name, value });
    if (result.isFailed()) {
        logFailure(result.error(), QStringLiteral("SetNVR"), StoreStatement);
        return false;
    }
    return true;
}

bool SetNVR(const QString &name, const QString &value)
{
    if (!gSettings.DBConn) {
        logFailure(QStringLiteral("The database is not open"), QStringLiteral("SetNVR"), StoreStatement);
        return false;
    }
    return SetNVR(*gSettings.DBConn, name, value);
}

QString GetNVR(Database &conn, const QString &name, bool *failed)
{
    if (failed)
        *failed = false;
    const Recordset result = conn.query(ReadStatement, { name });
    // A missing row is no failure, a stored Null is. Both give an empty text, so only the failed
    // flag tells them apart.
    if (result.isFailed() || (result.hasRows() && result.field(0).isNull())) {
        logFailure(result.isFailed() ? result.error() : QStringLiteral("Invalid use of Null"),
                   QStringLiteral("GetNVR"), ReadStatement);
        if (failed)
            *failed = true;
        return QString();
    }
    return result.hasRows() ? result.field(0).toString() : QString();
}

QString GetNVR(const QString &name, bool *failed)
{
    if (!gSettings.DBConn) {
        logFailure(QStringLiteral("The database is not open"), QStringLiteral("GetNVR"), ReadStatement);
        if (failed)
            *failed = true;
        return QString();
    }
    return GetNVR(*gSettings.DBConn, name, failed);
}

QDateTime fntCutOffTime(const QDateTime &dt)
{
    // A reference into the shared flags: assigning to it below changes the cache itself.
    QString &current = KioskStatus::instance().flags.strfntCutoffDate;
    // Empty means not read yet. When nothing is stored it stays empty, and the next call queries
    // again.
    if (current.isEmpty())
        current = GetNVR(QStringLiteral("CurrCutOffDt"));
    if (dt.isValid()) {
        // The text holds no seconds, so 14:30:10 and 14:30:50 on one day are the same cut-off and
        // the second writes nothing.
        const QString text = dt.toString(CutOffFormat);
        if (text != current) {
            frmLogger::instance().Warn(QStringLiteral("fntCutOffTime dt: ") + text
                                       + QStringLiteral(" strfntCutoffDate: ") + current);
            SetNVR(QStringLiteral("CurrCutOffDt"), text);
            current = text;
        }
        return QDateTime();
    }
    const QDateTime stored = QDateTime::fromString(current, CutOffFormat);
    // An empty or malformed text does not parse and falls back to the fixed early date, so this
    // path returns a valid date-time.
    return stored.isValid() ? stored : QDateTime(QDate(2004, 1, 1), QTime(0, 0));
}

void ForgetCutOffTime()
{
    // Clears the cached copy only; the row in TEMP_TABLE stays.
    KioskStatus::instance().flags.strfntCutoffDate.clear();
}

void SaveCanWork(bool flag)
{
    SetNVR(QStringLiteral("CanWork"), TrueFalse(flag));
}
