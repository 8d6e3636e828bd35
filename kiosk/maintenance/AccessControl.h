#pragma once

#include "kiosk/maintenance/AccessControlWindows.h"

#include <QString>
#include <QWidget>

class MaintenanceHost;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class frmCardReader;

// The panel of the sensitive supervisor functions. With dual control on (the
// named value ACCESS_DUAL not "N"; a missing value counts as on) it stays
// locked until a supervisor card of another supervisor than the one who
// opened the report menu is read on the kiosk's card reader; when the
// operator opened the report menu from the console, two supervisor cards of
// different numbers must be read here. Cards are told apart by their number
// only. While the panel waits for a card it holds the reader: the main
// window ignores the reader's events.
class AccessControl : public QWidget
{
    Q_OBJECT

public:
    explicit AccessControl(MaintenanceHost &host, QWidget *parent = nullptr);
    // For tests: another card reader than the program's one.
    AccessControl(MaintenanceHost &host, frmCardReader &reader, QWidget *parent = nullptr);
    ~AccessControl() override;

    MaintenanceHost &host() const { return m_host; }
    // The actions can be pressed.
    bool isUnlocked() const;

    // ACCESS_DUAL as read at load and as last set by the toggle.
    QString strAccessDual;
    // This panel opened the card reader.
    bool blnReaderOpened = false;

    QLabel *lblLabels4 = nullptr; // heading
    QLabel *lblLabels5 = nullptr; // the card prompt on the cover
    QGroupBox *fraAction = nullptr;
    // The cover over the actions: shown, the panel is locked.
    QFrame *Frame1 = nullptr;
    QPushButton *CancelForm = nullptr;
    QPushButton *cmdParamQuery = nullptr;
    QPushButton *cmdJammedChq = nullptr;
    QPushButton *cmdProgLoad = nullptr;
    QPushButton *cmdSwitchVersion = nullptr;
    QPushButton *cmdTerminal = nullptr;
    QPushButton *cmdToggleDualAccess = nullptr;
    QPushButton *cmdLoadCert = nullptr;
    QPushButton *cmdCutOff = nullptr;
    QPushButton *cmdClose = nullptr;

    void fCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3, int fault);
    void fCardReader_CardTaken();
    void cmdParamQuery_Click();
    void cmdJammedChq_Click();
    void cmdProgLoad_Click();
    void cmdSwitchVersion_Click();
    void cmdTerminal_Click();
    void cmdToggleDualAccess_Click();
    void cmdLoadCert_Click();
    void cmdCutOff_Click();
    void cmdClose_Click();
    void CancelForm_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *actionButton(const QString &caption, AccessFunction function);
    QPushButton *actionButton(const QString &caption);
    void openFunction(AccessFunction function);
    void Form_Load();
    void subscribeCardReader();
    void releaseCardReader();
    void setLocked(bool locked);
    // The prompt while no card is in: the first card from the console, else the second.
    QString insertCardPrompt() const;

    MaintenanceHost &m_host;
    frmCardReader &m_reader;
    bool m_subscribed = false;
    // The supervisor who opened the report menu; from the console, the first
    // card read here. Empty until there is one.
    QString m_firstNumber;
    bool m_unlockedBySecondCard = false;
};
