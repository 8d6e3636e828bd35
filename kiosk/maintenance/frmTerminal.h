#pragma once

#include <QWidget>

class MaintenanceHost;
class OnScreenKeypad;
class QLineEdit;
class QPushButton;

// The kiosk's machine id and branch number. Opened behind the dual-control
// panel, with the machine id field enabled, it changes the identity: the id
// and the branch of SYSTEM_PARAM and the id of every row of TIME_CUTOFF,
// SYSTEM_TIMER, PROMO_SEQ and CHQBIN, all in one transaction, and only for an
// id the host messages and batch names can carry. Opened with the id field
// disabled, it changes the branch number of the machine shown.
class frmTerminal : public QWidget
{
    Q_OBJECT

public:
    explicit frmTerminal(MaintenanceHost &host, QWidget *parent = nullptr);

    // 0: the machine id (disabled until the opener enables it), 1: the branch number.
    QLineEdit *txtTerminal[2] = {};
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdClose = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;

    void cmdNumPad_Click(int Index);
    void cmdUpdate_Click();
    void cmdClose_Click();

private:
    void Form_Load();
    bool confirmIdentityChange();
    void changeIdentity(const QString &machineId, const QString &branch);
    void changeBranch(const QString &machineId, const QString &branch);

    MaintenanceHost &m_host;
};
