#include "kiosk/maintenance/CutOffReset.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/MaintenanceStatements.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <functional>

namespace {

enum class PointKind { Reconciliation, CutOff };

bool supervisorConfirms()
{
    Prompter::Box box;
    box.title = QStringLiteral("Cutoff Handling");
    box.text = QStringLiteral("Are you sure to Reset Reconciliation and Cutoff Time?");
    box.icon = Prompter::Icon::Question;
    box.buttons = Prompter::Buttons::OkCancel;
    box.defaultButton = Prompter::Ok;
    return Prompter::instance().ask(box) == Prompter::Ok;
}

// A point of today: recorded from some time after midnight today. A point at
// exactly midnight belongs to the day before, which is where the nightly
// cut-off of the other form puts its points too.
const QString TodaysPoints = QStringLiteral("CUTOFF_DT > ? AND CUTOFF_DT < ? AND CUTOFF = ?");

QVariantList todaysPoints(const QDate &today, PointKind kind)
{
    return { QDateTime(today, QTime(0, 0)), today.addDays(1),
        kind == PointKind::CutOff ? QStringLiteral("Y") : QStringLiteral("N") };
}

int countTodaysPoints(Database &conn, const QDate &today, PointKind kind)
{
    const Recordset rs = RunStatement(conn,
        QStringLiteral("SELECT COUNT(*) FROM RECONCILE_DT WHERE ") + TodaysPoints,
        todaysPoints(today, kind));
    return rs ? rs.field(0).toInt() : 0;
}

void deleteTodaysPoints(Database &conn, const QDate &today, PointKind kind)
{
    RunStatement(conn, QStringLiteral("DELETE FROM RECONCILE_DT WHERE ") + TodaysPoints,
        todaysPoints(today, kind));
}

void insertPoint(Database &conn, const QDateTime &point, const QDateTime &recorded, PointKind kind)
{
    RunStatement(conn, QStringLiteral("INSERT INTO RECONCILE_DT VALUES (?, ?, ?, ?)"),
        { SP.strMachID, point, recorded,
            kind == PointKind::CutOff ? QStringLiteral("Y") : QStringLiteral("N") });
}

void setCurrentCutOff(Database &conn, const QDateTime &cutOff)
{
    fntCutOffTime(cutOff);
    // fntCutOffTime logs a failed write and goes on; a reset must not.
    bool failed = false;
    const QString stored = GetNVR(conn, QStringLiteral("CurrCutOffDt"), &failed);
    if (failed || stored != cutOff.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        throw ZarnError(0, QStringLiteral("ZarnKiosk"),
            QStringLiteral("The current cut-off time was not stored"));
}

// Runs the form's steps, which return the journal sentence of what they did,
// in one transaction and tells the supervisor how it ended.
void runReset(const std::function<QString(Database &conn)> &steps)
{
    if (!supervisorConfirms())
        return;
    try {
        Database &conn = gSettings.database();
        WriteTransaction transaction(conn);
        if (!SetNVR(conn, QStringLiteral("CutOffElapseTime"), QStringLiteral("0")))
            throw ZarnError(
                0, QStringLiteral("SQLite"), QStringLiteral("CutOffElapseTime was not stored"));
        const QString done = steps(conn);
        transaction.commit();
        WriteEditorJournal(done);
    } catch (const std::exception &e) {
        // Nothing was changed: the cut-off time is read from the table again.
        ForgetCutOffTime();
        const QString text = QStringLiteral("Error Setting Cutoff Time and Reconcilation Date!\r\n")
            + QString::fromUtf8(e.what());
        frmLogger::instance().Error(text);
        showMessage(QStringLiteral("Cutoff Time Handling"), text, Prompter::Icon::Exclamation);
        return;
    }
    showMessage(QStringLiteral("Done"), QStringLiteral("Cutoff Handling successful. "));
}

QString cutOffText(const QDateTime &cutOff)
{
    return cutOff.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

void ResetCutOffFromMenu()
{
    runReset([](Database &conn) {
        const QDateTime now = Clock::instance().now();
        const QDate today = now.date();
        setCurrentCutOff(conn, now);
        // An end-of-day reconciliation of today is among the points replaced.
        const int replaced = countTodaysPoints(conn, today, PointKind::Reconciliation);
        deleteTodaysPoints(conn, today, PointKind::Reconciliation);
        insertPoint(conn, now, now, PointKind::Reconciliation);
        return QStringLiteral(
            "Cutoff Time Handling: reconciliation point set to %1 in place of %2 of today; "
            "cut-off time %3.")
            .arg(FormatJournalDateTime(now), QString::number(replaced), cutOffText(now));
    });
}

void ResetCutOffFromAccessPanel()
{
    runReset([](Database &conn) {
        const QDateTime now = Clock::instance().now();
        const QDate today = now.date();
        const QDateTime tomorrow = now.addDays(1);
        const QDateTime lastNight(today.addDays(-1), QTime(23, 59, 59));
        setCurrentCutOff(conn, tomorrow);
        insertPoint(conn, lastNight, lastNight, PointKind::CutOff);
        const int replaced = countTodaysPoints(conn, today, PointKind::CutOff);
        deleteTodaysPoints(conn, today, PointKind::CutOff);
        return QStringLiteral(
            "Cutoff Time Handling: cut-off point set to %1 in place of %2 of today; "
            "cut-off time %3.")
            .arg(FormatJournalDateTime(lastNight), QString::number(replaced), cutOffText(tomorrow));
    });
}
