#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class frmScanner;

// The scanner setup dialog, "Scanner setup..": its controls show the live
// settings of the scanner. OK stores and applies them, Cancel brings the
// stored ones back, Defaults shows and applies the defaults without storing.
class frmScannerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmScannerDialog(frmScanner &scanner, QWidget *parent = nullptr);

    QLineEdit *Dir1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check3 = nullptr;
    QCheckBox *Check12 = nullptr;
    QCheckBox *Check11 = nullptr;
    QCheckBox *Check4 = nullptr;
    QCheckBox *Check5 = nullptr;
    QCheckBox *Check6 = nullptr;
    QCheckBox *Check7 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QRadioButton *Option6 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QCheckBox *Check8 = nullptr;
    QCheckBox *Check9 = nullptr;
    QCheckBox *Check2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QCheckBox *Check13 = nullptr;
    QLineEdit *Text4 = nullptr;
    QCheckBox *Check14 = nullptr;
    QLineEdit *Text5 = nullptr;
    QCheckBox *Check15 = nullptr;
    QLineEdit *Text6 = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr;
    QScrollBar *HScroll2 = nullptr;
    QLineEdit *Text11 = nullptr;
    QScrollBar *sbrFirstDoc = nullptr;
    QScrollBar *sbrAmongDocs = nullptr;
    QScrollBar *sbrWithDrawal = nullptr;
    QLineEdit *txtFirstDocSec = nullptr;
    QLineEdit *txtAmongDocsSec = nullptr;
    QLineEdit *txtWithdrawalSec = nullptr;

    void OKButton_Click();
    void CancelButton_Click();
    void DefaultsButton_Click();
    // Shows the scanner's live settings in the controls.
    void showSettings();

private:
    void takeSettings();
    void updateDitherControls();

    frmScanner &m_scanner;
};
