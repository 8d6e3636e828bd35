#pragma once

#include <QWidget>

class MaintenanceHost;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

// Asks the supervisor to confirm the close-down of the kiosk and, on
// confirmation, stops the engine, closes the host agent, the log and the
// journal, and powers the machine off. A close-down that fails on the way,
// power-off included, opens the agent, journal and log again and says so:
// the kiosk is never left running half closed.
class frmCloseMiv : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BlinkMs = 200;

    explicit frmCloseMiv(MaintenanceHost &host, QWidget *parent = nullptr);

    QLabel *lblHeading = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *lblMsg = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdYes = nullptr;
    QPushButton *cmdNo = nullptr;
    QTimer *Timer1 = nullptr;

    void cmdYes_Click();
    void cmdNo_Click();
    void Timer1_Timer();

private:
    void Form_Load();
    // What the failed close-down closed, opened again.
    struct Closed
    {
        bool agent = false;
        bool log = false;
        bool journal = false;
    };
    void reopen(const Closed &closed);

    MaintenanceHost &m_host;
};
