// Screen 2 of frmPrgLoad: switching to a kept program version.
#include "kiosk/maintenance/frmPrgLoad.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "kiosk/maintenance/LoadingSupport.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>

namespace {

const QString SwitchTitle = QStringLiteral("Program Version Switching");
const QString SwitchCrLf = QStringLiteral("\r\n");
const QString SwitchJournal = QStringLiteral(": PROGRAM VERSION SWITCHING - ");
// "1. Version " before the version text.
constexpr int VersionTextStart = 10;

// Information is the default icon, for plain notices; the refusals in switchTo pass Exclamation
// instead.
void switchBox(const QString &text, Prompter::Icon icon = Prompter::Icon::Information)
{
    showMessage(SwitchTitle, text, icon);
}

} // namespace

// Clearing first lets the list be filled again without doubling its entries. A kept-version key
// that is empty gets no row, and the number in the text is the key's place, not the row: with only
// SecondVersion set, the single entry reads "2. Version ...". SwitchVersion cuts the version back
// out of this text at a fixed position, so the wording here and VersionTextStart must change
// together.
void frmPrgLoad::FillVersionList()
{
    lstSelVersion->clear();
    if (!m_keys.FirstVersion.isEmpty())
        lstSelVersion->addItem(QStringLiteral("1. Version ") + m_keys.FirstVersion);
    if (!m_keys.SecondVersion.isEmpty())
        lstSelVersion->addItem(QStringLiteral("2. Version ") + m_keys.SecondVersion);
}

// Runs the whole dialogue of screen 2: confirm, check the selection, let switchTo do the work,
// then restart. Each way out, the catch included, calls endOfWork and closes the window, so a
// refused operator has to open the screen again to retry.
void frmPrgLoad::SwitchVersion()
{
    try {
        // The question comes before the list is looked at, so the operator confirms first and may
        // then hear that nothing is kept or nothing is selected.
        if (LoadingSupport::Ask(SwitchTitle,
                QStringLiteral("Are you sure that you want to switch program version?"),
                Prompter::Buttons::YesNo, Prompter::No)
            == Prompter::No) {
            WriteLoadingJournal(
                SwitchJournal + QStringLiteral("Program version switching is aborted."));
            endOfWork();
            close();
            return;
        }
        if (lstSelVersion->count() == 0) {
            switchBox(
                QStringLiteral("There is no other program versions available for switching."));
            WriteLoadingJournal(SwitchJournal
                + QStringLiteral("There is no other program versions available for switching."));
            endOfWork();
            close();
            return;
        }
        // This check also protects the constFirst call below, which must not run on an empty
        // selection.
        if (lstSelVersion->selectedItems().isEmpty()) {
            switchBox(QStringLiteral("Please select a program version for switching."));
            WriteLoadingJournal(
                SwitchJournal + QStringLiteral("No program version is selected for switching."));
            endOfWork();
            close();
            return;
        }
        // The path is filled in by switchTo and read by the guard below through a reference, so it
        // has to be declared before that guard.
        QString databaseBackup;
        {
            // The inner block bounds the busy cursor: it ends before the window closes, and when
            // an exception is thrown it ends before the catch shows its box.
            BusyCursor busy(this);
            pgbStatus->setRange(1, 100);
            pgbStatus->show();
            // "1. Version " is 11 characters long and the cut starts at 10, so the last blank
            // stays in and trimmed() removes it: "1. Version 2.5" gives " 2.5" and then "2.5".
            const QString selected = lstSelVersion->selectedItems()
                                         .constFirst()
                                         ->text()
                                         .mid(VersionTextStart)
                                         .trimmed();
            WriteLoadingJournal(QStringLiteral(": PROGRAM VERSION SWITCHING FROM VERSION: ")
                + m_keys.CurrentVersion + QStringLiteral(" TO VERSION: ") + selected);
            // A fresh backup of the running version goes again unless the
            // switch is recorded.
            auto dropBackup = qScopeGuard([&databaseBackup] {
                // An empty path means there is nothing to remove: either no backup file was named,
                // or switchTo has already handed it over with keepDatabaseBackup and cleared the
                // path. The guard also runs when switchTo throws.
                if (!databaseBackup.isEmpty())
                    QFile::remove(databaseBackup);
            });
            // False means that switchTo has already told the operator and the journal why, so
            // nothing is reported here and control falls through to the common closing steps. The
            // restart is requested only after a recorded switch.
            if (switchTo(selected, &databaseBackup)) {
                dropBackup.dismiss();
                restartForNewVersion();
            }
        }
        endOfWork();
        close();
    } catch (const std::exception &e) {
        // Errors thrown by switchTo, such as a failed schema query or a pending record that could
        // not be written, end up here; its ordinary refusals return false and do not pass this
        // way.
        const QString description = QString::fromUtf8(e.what());
        showMessage(QStringLiteral("Program Loading"),
            QStringLiteral("The MIV program version switching is not successful.") + SwitchCrLf
                + QStringLiteral("Error Description: ") + description + SwitchCrLf
                + QStringLiteral(
                    "Please consult with your System Administrator for further action."),
            Prompter::Icon::Critical);
        endOfWork();
        WriteLoadingJournal(SwitchJournal
            + QStringLiteral("The MIV program version switching is not successful.") + SwitchCrLf
            + QStringLiteral("Error Description: ") + description);
        logException(e, QStringLiteral("SwitchVersion"));
        close();
    }
}

// Prepares the switch without changing the running program: it finds the selected version, backs
// up the running one, checks that the selected one fits the present database and writes the
// pending record. True means that the record is written. False means a refusal that was already
// shown. A failed schema query or record write throws instead. On return, a non-empty
// databaseBackup names a file the caller still has to remove.
bool frmPrgLoad::switchTo(const QString &selected, QString *databaseBackup)
{
    const QString selectedFolder = m_versions.versionFolder(selected);
    if (selectedFolder.isEmpty() || !QFileInfo(selectedFolder).isDir()) {
        setMessage(
            QStringLiteral("Unable to proceed. The selected backup version does not exist."));
        switchBox(QStringLiteral("The selected backup version ") + selected
                + QStringLiteral(" does not exist.") + SwitchCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(SwitchJournal + QStringLiteral("The selected backup version ")
            + selected + QStringLiteral(" does not exist."));
        return false;
    }
    // An empty result means that neither list was found. The path is needed right below as the INI
    // file that holds the version's date, so the refusal must come before that read.
    const QString selectedList = ApplicationListIn(selectedFolder);
    if (selectedList.isEmpty()) {
        switchBox(QStringLiteral("Unable to locate the file Packing.lst or Update.lst.")
                + SwitchCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(
            SwitchJournal + QStringLiteral("Unable to locate the file Packing.lst or Update.lst."));
        return false;
    }
    // The date comes from the selected version's own list, not from the running program's
    // settings, and goes unchanged into the pending record as toDate.
    const QString selectedDate = gSettings.IniObject->ReadINI(
        QStringLiteral("Application"), QStringLiteral("AppDate"), selectedList);

    progress(20);
    setMessage(QStringLiteral("Backing up the current running application is in progress..."));
    QString problem;
    // Shared by the two steps that can fail over the backup: making it and keeping it. It captures
    // problem by reference, so it logs the text of whichever step failed last. That detail goes to
    // the log only, while the operator and the journal get the general sentence. It returns false
    // so that callers can return its result directly.
    const auto backupFailed = [&] {
        frmLogger::instance().Error(
            QStringLiteral("Backup of the running version failed: ") + problem);
        setMessage(
            QStringLiteral("Unable to proceed. The backup of the current running version failed."));
        switchBox(QStringLiteral("The backup of the current running version is not successful.")
                + SwitchCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(SwitchJournal
            + QStringLiteral("The backup of the current running version is not successful."));
        return false;
    };
    // Anything but Done stops the switch, so an Incomplete backup is refused just like a Failed
    // one.
    if (backUpRunningVersion(m_keys.CurrentVersion, databaseBackup, &problem)
        != RunningBackup::Done)
        return backupFailed();

    progress(40);
    setMessage(
        QStringLiteral("Restoring the backup copy of the selected version is in progress..."));
    // SQLite keeps user_version as an integer in the database file, and reading it gives one row
    // with one field. The value is the schema number of the live database, which the selected
    // version is then checked against.
    const Recordset schema = gSettings.database().query(QStringLiteral("PRAGMA user_version"));
    if (schema.isFailed())
        throw ZarnError(3021, QStringLiteral("SwitchVersion"), schema.error());
    // Nothing is copied back here in spite of the message above: this step only checks whether the
    // selected version can run. The folder was tested at the start, but it is judged again here
    // after the backup.
    const VersionCheck check
        = VersionCheck::of(m_versions, selected, *gSettings.IniObject, schema.field(0).toInt());
    // The precise reason is logged once for all the refusals; the cases below add only the
    // operator's wording and the journal line.
    if (check.result != VersionCheck::Ready)
        frmLogger::instance().Error(QStringLiteral("Version ") + selected
            + QStringLiteral(" cannot run: ") + check.problem);
    // Only Ready leaves the switch statement and goes on; the other cases return false. There is
    // no default, so a new result added to VersionCheck without a case here would fall through and
    // have the switch recorded.
    switch (check.result) {
    case VersionCheck::Ready:
        break;
    case VersionCheck::NoFolder:
    case VersionCheck::Incomplete:
        switchBox(QStringLiteral(
                      "The restore of the backup copy of the selected version is not completed.")
                + SwitchCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(SwitchJournal
            + QStringLiteral(
                "The restore of the backup copy of the selected version is not completed."));
        return false;
    case VersionCheck::SchemaTooOld:
        setMessage(QStringLiteral("Unable to proceed to switch the program version. ") + SwitchCrLf
            + QStringLiteral("The restore of the backup copy of the selected version failed."));
        switchBox(QStringLiteral("Unable to proceed to switch the program version.") + SwitchCrLf
                + QStringLiteral(
                    "The restore of the backup copy of the selected version is not successful."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(SwitchJournal
            + QStringLiteral(
                "The restore of the backup copy of the selected version is not successful."));
        return false;
    case VersionCheck::NoProgram:
        setMessage(QStringLiteral("Program version switching failed. Program file not found."));
        switchBox(QStringLiteral("Unable to proceed to switch program version.") + SwitchCrLf
                + QStringLiteral("Program file not found"),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(SwitchJournal
            + QStringLiteral("Program version switching failed. Program file not found."));
        return false;
    }
    progress(60);

    progress(80);
    setMessage(QStringLiteral("Preparing a system reboot for program version switching..."));
    // The version list and SYSTEM_PARAM change when the selected version does
    // run; a switch that cannot be recorded does not happen, and says so.
    if (!m_versions.keepDatabaseBackup(m_keys.CurrentVersion, *databaseBackup, &problem))
        return backupFailed();
    // The file now belongs to the kept versions, so the path is cleared to stop the caller's guard
    // from removing it. If writing the record fails below, this backup therefore stays. Keeping
    // comes before recording so that a failure to keep it leaves no pending switch behind.
    databaseBackup->clear();
    PendingSwitch record;
    record.kind = PendingSwitch::Kind::Switch;
    record.fromVersion = m_keys.CurrentVersion;
    record.toVersion = selected;
    record.toDate = selectedDate;
    // Up to this write, leaving the method means no switch; after it the switch is pending. A
    // failure throws, so SwitchVersion reports it and does not restart the machine.
    if (!record.write(m_versions.pendingSwitchPath(), &problem))
        throw ZarnError(75, QStringLiteral("SwitchVersion"), problem);

    progress(100);
    WriteLoadingJournal(QStringLiteral(": PROGRAM VERSION SWITCHING COMPLETED"));
    setMessage(QStringLiteral("The machine needs to be rebooted now") + SwitchCrLf
        + QStringLiteral("for the program version switching to take place."));
    // The switch is already recorded when this box appears and its answer is not read, so the
    // operator cannot back out here.
    switchBox(QStringLiteral("The program version switching is ready to take place.") + SwitchCrLf
        + QStringLiteral("Press OK to proceed to reboot the machine."));
    WriteLoadingJournal(
        QStringLiteral(": The machine is rebooting for PROGRAM VERSION SWITCHING to take place."));
    setMessage(QStringLiteral("The machine is rebooting now..."));
    return true;
}
