/*
 * Takes a start and an end date one after the other and writes the MI report files for that range.
 * arrangeMIReport() sets up the form, enterMIDate() runs once per entered date, and
 * GenerateMIReport() checks the range and writes the files. strStartDate carries the progress
 * between the two entries.
 */
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/reports/MIReportFiles.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString DateEntryInstruction
    = QStringLiteral("Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n");
const QString StartDateCaption = QStringLiteral("Enter Start Date:");

} // namespace

void reportView::arrangeMIReport()
{
    ShowFraPreview(false, false, false, false, false, false);
    ShowFraSubForm(true, true, true, true, true);
    ShowFraButtons(true, false, false, true, false, true);
    fraSearchDate->setTitle(StartDateCaption);
    fraKeyPad->show();
    // Stays off until enterMIDate() has generated a report.
    cmdBackup->setEnabled(false);
    strStartDate.clear();
    strEndDate.clear();
    lblInstruction->setText(DateEntryInstruction);
    lblMsg->clear();
    focusDateBox();
}

void reportView::enterMIDate()
{
    // An empty strStartDate marks this entry as the start date; the next one is then the end date.
    if (strStartDate.isEmpty()) {
        strStartDate = txtDate->text();
        txtDate->clear();
        fraSearchDate->setTitle(QStringLiteral("Enter End Date:"));
        focusDateBox();
        return;
    }
    strEndDate = txtDate->text();
    const bool generated = GenerateMIReport(strStartDate, strEndDate);
    // Cleared on success and failure alike, so the next entry is a start date again.
    strStartDate.clear();
    strEndDate.clear();
    txtDate->clear();
    if (generated) {
        lblInstruction->setText(QStringLiteral(
            "MI REPORT GENERATED SUCCESSFULLY. \r\nPLEASE PRESS 'BACKUP' TO COPY INTO DISKETTES"));
        cmdBackup->setEnabled(true);
        WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" MI REPORT GENERATED"));
        // The date entry is finished, so its box goes and BACKUP is the next step.
        fraSearchDate->hide();
        txtDate->hide();
        return;
    }
    lblInstruction->setText(QStringLiteral("Invalid date range, please re-enter!\r\n\r\n") + DateEntryInstruction);
    fraSearchDate->setTitle(StartDateCaption);
    focusDateBox();
}

bool reportView::GenerateMIReport(const QString &startText, const QString &endText)
{
    // The range is judged against today and the keep period; a refused one returns before any file
    // is written.
    const std::optional<MIReportFiles::DayRange> range
        = MIReportFiles::acceptedRange(startText, endText, Clock::instance().today(), SP.intKeepPeriod);
    if (!range)
        return false;
    BusyCursor busy { fraButtons, fraKeyPad };
    // The names returned by writeFiles() go into List1.
    List1->addItems(MIReportFiles::writeFiles(SP.strMachID, gSettings.ReportPath, *range));
    return List1->count() > 0;
}
