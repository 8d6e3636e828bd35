/*
 * Lets the operator edit the settings of the program's single logger. showSettings copies them
 * from the logger to the controls and takeSettings copies them back. OK applies, saves and reopens
 * the log; Change file applies and reopens without saving. Cancel therefore has to load the saved
 * settings again, since the running logger may already have been changed.
 */
#include "kiosk/controller/frmLoggerDialog.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

frmLoggerDialog::frmLoggerDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Logger settings"));
    // Radio buttons with the same parent exclude each other, so reading one of them later is
    // enough.
    optEnableLogFile = new QRadioButton(QStringLiteral("Enable log on file"), this);
    optLogNoWhere = new QRadioButton(QStringLiteral("Log nowhere"), this);
    chkOverwriteAtRestart = new QCheckBox(QStringLiteral("overwrite every restart"), this);
    chkLogErrorOnNT = new QCheckBox(QStringLiteral("Log Errors on NT event register"), this);
    txtLogFileName = new QLineEdit(this);
    auto *changeFile = new QPushButton(QStringLiteral("Change file.."), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(optEnableLogFile, 0, 0);
    layout->addWidget(optLogNoWhere, 0, 1);
    layout->addWidget(chkOverwriteAtRestart, 1, 0);
    layout->addWidget(chkLogErrorOnNT, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Log file name:"), this), 2, 0);
    layout->addWidget(txtLogFileName, 3, 0, 1, 2);
    layout->addWidget(changeFile, 4, 0);
    layout->addWidget(ok, 5, 0);
    layout->addWidget(cancel, 5, 1);

    connect(ok, &QPushButton::clicked, this, &frmLoggerDialog::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLoggerDialog::CancelButton_Click);
    connect(changeFile, &QPushButton::clicked, this, &frmLoggerDialog::Command1_Click);
    showSettings();
}

void frmLoggerDialog::showSettings()
{
    // The two integer settings count as on only when they are exactly 1; any other value shows as
    // unchecked and goes back as 0 at the next takeSettings.
    const frmLogger::Settings settings = frmLogger::instance().settings();
    optEnableLogFile->setChecked(settings.logOnFile);
    optLogNoWhere->setChecked(!settings.logOnFile);
    chkOverwriteAtRestart->setChecked(settings.overwriteAtRestart == 1);
    chkLogErrorOnNT->setChecked(settings.logErrorOnNt == 1);
    txtLogFileName->setText(settings.logFileName);
}

void frmLoggerDialog::takeSettings()
{
    // Built from a fresh Settings, not from the logger's current one: a field added to the struct
    // must be set here too, or it returns to its default. logNowhere is derived, so the two log
    // flags cannot agree.
    frmLogger::Settings settings;
    settings.logOnFile = optEnableLogFile->isChecked();
    settings.logNowhere = !settings.logOnFile;
    settings.overwriteAtRestart = chkOverwriteAtRestart->isChecked() ? 1 : 0;
    settings.logErrorOnNt = chkLogErrorOnNT->isChecked() ? 1 : 0;
    settings.logFileName = txtLogFileName->text();
    frmLogger::instance().setSettings(settings);
}

void frmLoggerDialog::OKButton_Click()
{
    takeSettings();
    frmLogger &logger = frmLogger::instance();
    // The controls must be taken over first, because saving and opening both work on what the
    // logger holds.
    logger.SaveLogSettings(frmLogger::StartUpSection);
    logger.OpenLogFile();
    accept();
}

void frmLoggerDialog::CancelButton_Click()
{
    frmLogger &logger = frmLogger::instance();
    // A true result means that loading failed; the operator is told and the settings come from
    // DummySection instead.
    if (logger.LoadLogSettings(frmLogger::StartUpSection)) {
        showMessage(QString(), QStringLiteral("Cannot load settings: using defaults"), Prompter::Icon::Exclamation);
        logger.LoadLogSettings(frmLogger::DummySection);
    }
    // Reopened because Change file may have switched the log to another file. The controls are
    // refilled before hiding, so that the same dialog shown again does not bring back the
    // discarded entries.
    logger.OpenLogFile();
    showSettings();
    hide();
}

void frmLoggerDialog::Command1_Click()
{
    QFileDialog dialog(this, QStringLiteral("Open Log file.."), gSettings.AppPath);
    dialog.setNameFilters({ QStringLiteral("All files (*.*)"), QStringLiteral("Log files (*.log)") });
    dialog.selectNameFilter(QStringLiteral("Log files (*.log)"));
    // AnyFile also accepts a name that does not exist yet, as a new log needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    txtLogFileName->setText(dialog.selectedFiles().constFirst());
    // Takes over all the controls, not just the file name, so a box ticked earlier takes effect
    // now as well.
    takeSettings();
    frmLogger::instance().OpenLogFile();
}
