#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class SerialReceiptPrinter;

// The settings dialog of the serial receipt printers, whatever their paper:
// serial port, line speed and whether the paper is ejected after a cut. The
// controls change the printer's settings at once; OK stores them, Cancel
// reloads the stored ones.
class frmUserPrinterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmUserPrinterDialog(SerialReceiptPrinter &printer, QWidget *parent = nullptr);

    // Shows the printer's settings in the controls.
    void ProgramSet();

    QComboBox *cobComPort = nullptr;
    QRadioButton *opt115200 = nullptr;
    QRadioButton *opt230400 = nullptr;
    QCheckBox *chkEjectPaper = nullptr;

    void chkEjectPaper_Click();
    void opt115200_Click();
    void opt230400_Click();
    void cobComPort_Click();
    void OKButton_Click();
    void CancelButton_Click();

private:
    SerialReceiptPrinter &m_printer;
};
