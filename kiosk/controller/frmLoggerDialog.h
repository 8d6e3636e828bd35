#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The logger's settings dialog: its controls show the live settings; OK stores
// them, Cancel brings the stored ones back.
class frmLoggerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmLoggerDialog(QWidget *parent = nullptr);

    QRadioButton *optEnableLogFile = nullptr;
    QRadioButton *optLogNoWhere = nullptr;
    QCheckBox *chkOverwriteAtRestart = nullptr;
    QCheckBox *chkLogErrorOnNT = nullptr;
    QLineEdit *txtLogFileName = nullptr;

    void OKButton_Click();
    void CancelButton_Click();
    void Command1_Click();

private:
    void showSettings();
    void takeSettings();
};
