#pragma once

#include <QDialog>

class frmCardReader;
class QComboBox;
class QPushButton;

// The card reader's settings: the serial port it is attached to. A choice
// takes effect in the reader at once (the next init opens it); OK stores it,
// Cancel goes back to the stored one.
class frmCardReaderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmCardReaderDialog(frmCardReader &reader, QWidget *parent = nullptr);

    QComboBox *cboComPort = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void ShowPortSetting();
    void cboComPort_Click(int index);
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    frmCardReader &m_reader;
};
