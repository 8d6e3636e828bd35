/*
 * Copies what a supervisor function has produced to removable media and notes the result in the
 * journal. The Backup button branches by function code to the listed files of 08, the journal of
 * 11 or the cheque on show in 12, relying on the list, file name or image that the function left
 * in the viewer. Function O09 has no Backup button in use: its date entry leads to BackupLogs,
 * which gathers a day's logs, zips them in a temporary folder and copies the zip.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/ZipArchiver.h"
#include "kiosk/reports/ChequeImagePath.h"
#include "kiosk/reports/DisketteCopy.h"
#include "kiosk/reports/LogBackup.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString BackupLogsTitle = QStringLiteral("Backup Logs");

void showBackupLogsMessage(const QString &text, Prompter::Icon icon = Prompter::Icon::Information)
{
    showMessage(BackupLogsTitle, text, icon);
}

// The leading space lets the result follow a file name directly in a journal line.
QString outcomeText(bool copied)
{
    return copied ? QStringLiteral(" successfully.") : QStringLiteral(" unsuccessfully.");
}

} // namespace

// Codes other than these three do nothing here. 11 and 12 write a journal line for either outcome,
// whereas 08 writes one only after a successful copy.
void reportView::backupToRemovableMedia()
{
    if (m_choice == QLatin1String("08")) {
        backupMIFiles();
    } else if (m_choice == QLatin1String("11")) {
        const bool copied = DisketteCopy::BackupFileToFloppy({ JournalOfDateFile }, JournalOfDateFile);
        WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" Backup Journal ") + JournalOfDateFile
            + outcomeText(copied));
    } else if (m_choice == QLatin1String("12")) {
        backupChequeImages();
    }
}

// The paths are taken from List1 once, before the first attempt. The loop ends when the supervisor
// declines to insert a medium, when a copy succeeds, or when a retry is declined.
void reportView::backupMIFiles()
{
    QStringList files;
    for (int row = 0; row < List1->count(); ++row)
        files << List1->item(row)->text();
    for (;;) {
        if (!DisketteCopy::askMediumInserted(QStringLiteral("Please Ensure that Floppy Disk Is Inserted.")))
            return;
        // Measured anew on each attempt, because the size decides both whether there is anything
        // to copy and which medium is looked for.
        const qint64 size = DisketteCopy::GetFilesSize(files).size;
        bool failed = false;
        if (size < 1) {
            showMessage(QStringLiteral("Copy File Error"),
                QStringLiteral("Files not found.\r\nThe files has not been copied to your floppy disk.\r\n"
                               "Please try again."),
                Prompter::Icon::Exclamation);
            failed = true;
        }
        const QString drive = DisketteCopy::findMedium(size);
        if (drive.isEmpty())
            failed = true;
        // Both earlier failures set the same flag, so the copy is never tried without files or
        // without a drive. Any failure, including that of the copy itself, falls through to the
        // retry question.
        if (!failed && DisketteCopy::copyToMedium(files, drive, false)) {
            WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" UPLOAD MACHINE MI REPORT"));
            DisketteCopy::showBackupComplete();
            return;
        }
        if (!DisketteCopy::askRetry())
            return;
    }
}

void reportView::backupChequeImages()
{
    // item() gives null for an index outside the list. Together with the check for an image file
    // this makes the button do nothing until a cheque is actually on show.
    const QListWidgetItem *entry = List1->item(intImageIndex);
    if (List1->count() == 0 || !entry || ImgEdit1->file().isEmpty())
        return;
    // Exactly the cheque on show: its front and rear, each with its TIFF,
    // never other cheques whose names look alike.
    const QStringList fields = entry->text().split(QLatin1Char('|'));
    // The first two fields of the list entry, separated by bars, pick out the cheque. value()
    // gives an empty string where a field is missing instead of failing on a short entry.
    QStringList files = ChequeImagePath::chequeFiles(gSettings.ChqImgPath, fields.value(0), fields.value(1));
    // With no files found by those fields, the image on show is copied by itself. The text for the
    // journal is joined afterwards, so it names the files really handed over.
    if (files.isEmpty())
        files << ImgEdit1->file();
    const QString source = files.join(QStringLiteral(", "));
    const bool copied = DisketteCopy::BackupFileToFloppy(files, source);
    WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" Backup Images ") + source + outcomeText(copied));
}

// Leaves the date box, the two texts, the keypad and Close in view. The date box gets the focus
// last, so that the keypad types into it straight away.
void reportView::arrangeLogBackup()
{
    ShowFraPreview(false, false, false, false, false, false);
    ShowFraSubForm(true, true, true, true, true);
    ShowFraButtons(true, false, false, false, false, true);
    fraSearchDate->setTitle(QStringLiteral("Enter Date:"));
    fraKeyPad->show();
    cmdBackup->setEnabled(false);
    txtDate->clear();
    lblInstruction->setText(
        QStringLiteral("Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n"));
    lblMsg->clear();
    focusDateBox();
}

// Each check that fails ends the backup before anything is written. A standard exception from any
// step ends in the handler below, which tells the supervisor and logs it.
void reportView::BackupLogs(const QString &dateText)
{
    BusyCursor busy { fraButtons, fraKeyPad };
    try {
        const QString keyed = dateText.trimmed();
        // Two forms of the date are needed: the keyed DDMMYY text selects the log files and names
        // the zip, while the parsed text, in the style of 05 Mar 2024, validates the entry and
        // gives the QDate for the program log.
        const QString parsed = ParseDateEntry(keyed);
        if (parsed.isEmpty()) {
            showBackupLogsMessage(QStringLiteral("Invalid Log date. Please check."));
            return;
        }
        const QString logPath = gSettings.LogPath;
        if (!QFileInfo(logPath).isDir()) {
            showBackupLogsMessage(QStringLiteral("Log directory: ") + logPath + QStringLiteral(" not found. Please check."));
            return;
        }
        if (LogBackup::folderSize(logPath) == 0) {
            showBackupLogsMessage(QStringLiteral("No file(s) found in directory: ") + logPath);
            return;
        }

        QStringList files = LogBackup::logFilesOfDay(logPath, keyed);
        // The program log lies outside the log folder, so it is looked up separately and joins the
        // list only when a path comes back.
        const QString programLog = LogBackup::programLogOfDay(gSettings.AppPath + QStringLiteral("events.log"),
            QDate::fromString(parsed, QStringLiteral("dd MMM yyyy")));
        if (!programLog.isEmpty())
            files << programLog;
        if (files.isEmpty())
            return;

        // The zip is made in a private folder of its own, never inside the
        // log folder, and goes with that folder when the backup ends.
        QTemporaryDir staging(LogBackup::stagingTemplate(QDir::tempPath()));
        // Without the folder there is nowhere to put the zip, so the throw skips the zipping and
        // copying steps.
        if (!staging.isValid())
            throw ZarnError(75, QStringLiteral("BackupLogs"), staging.errorString());
        const QString zipPath = staging.filePath(LogBackup::zipName(SP.strMachID, keyed));
        QString error;
        // Success needs both the archiver's word and a regular file at the path. The archiver's
        // error text goes to the log, while the message names just the folder.
        if (!ZipArchiver::create(zipPath, files, &error) || !QFileInfo(zipPath).isFile()) {
            frmLogger::instance().Error(QStringLiteral("Log backup zip ") + zipPath + QStringLiteral(" not made: ") + error);
            showBackupLogsMessage(QStringLiteral("Zip file not generated in directory: ") + staging.path()
                + QStringLiteral("\r\nPlease check."));
            return;
        }
        // Narrowed to the owner before the copy starts, since the zip holds a whole day's logs.
        QFile::setPermissions(zipPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Must finish inside this block, because the zip is deleted together with staging when the
        // block is left.
        const bool copied = DisketteCopy::BackupFileToFloppy({ zipPath }, zipPath);
        WriteJournal(QStringLiteral("MIV ") + SP.strMachID
            + (copied ? QStringLiteral(" Backup Logs completed successfully.")
                      : QStringLiteral(" Backup Logs not completed successfully.")));
    } catch (const std::exception &e) {
        showBackupLogsMessage(QStringLiteral("Backup logs failed.\r\nError Description: ") + QString::fromUtf8(e.what())
                + QStringLiteral("\r\nPlease consult with your System Administrator for further action."),
            Prompter::Icon::Exclamation);
        logException(e, QStringLiteral("BackupLogs"));
    }
}
