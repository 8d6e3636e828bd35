#pragma once

#include <QDialog>

class frmBarCode;
class QComboBox;
class QPushButton;

// The barcode reader's settings: the serial port it is attached to. A choice
// takes effect in the reader at once; OK stores it, Cancel goes back to the
// stored one.
class frmBarCodeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmBarCodeDialog(frmBarCode &reader, QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void ShowPortSetting();
    void Combo1_Click(int index);
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void reject() override;

private:
    frmBarCode &m_reader;
};
