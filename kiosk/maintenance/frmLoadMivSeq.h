#pragma once

#include <QWidget>

class MaintenanceHost;
class OnScreenKeypad;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The advertisement sequence: up to fifteen screen numbers, each naming an
// advertisement file, played in this order between customers. OK checks
// every number, looks its file up, rewrites PROMO_SEQ, marks the refused
// numbers in red and has the player read the sequence again.
class frmLoadMivSeq : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FieldCount = 15;

    explicit frmLoadMivSeq(MaintenanceHost &host, QWidget *parent = nullptr);

    QLineEdit *txtScrnNo[FieldCount] = {};
    QLabel *lblMsg = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;

    void cmdNumPad_Click(int Index);
    void cmdOk_Click();
    void cmdCancel_Click();
    void Timer1_Timer();

    // Whether a field shows its number in red, as refused.
    bool isRed(int index) const;

private:
    void createControls();
    void Form_Load();
    void ShowMessage(bool show);
    void UpdateSequence();
    void fieldFocused(QLineEdit *field);
    void setRed(QLineEdit *field, bool red);

    MaintenanceHost &m_host;
};
