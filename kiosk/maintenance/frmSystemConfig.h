#pragma once

#include "kiosk/maintenance/OtherFunctionWindows.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class MaintenanceHost;
class QGroupBox;
class QLabel;
class QPushButton;
class ReportMenu;

// The supervisor's other administrative functions: a menu of buttons, each
// of which opens the window of one maintenance function or runs the cut-off
// reset. Six buttons are offered; the other six are built hidden, and
// nothing shows them, so that their functions are kept from the supervisor.
// A function whose window the program does not have yet is not offered.
class frmSystemConfig : public QWidget
{
    Q_OBJECT

public:
    // Shows the program-wide menu over the report menu, which comes back
    // when the menu closes.
    static frmSystemConfig &showForMenu(ReportMenu &menu, MaintenanceHost &host);
    // The loaded menu; null when none is.
    static frmSystemConfig *current();

    frmSystemConfig(ReportMenu *menu, MaintenanceHost &host, QWidget *parent = nullptr);

    MaintenanceHost &host() const { return m_host; }
    // The report menu it was opened over; null once that is gone.
    ReportMenu *reportMenu() const;
    // The report menu's report file, which the windows print from.
    QString outputFile() const;

    QLabel *Label13 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdAlignCAS = nullptr;
    QPushButton *cmdDiagCheck = nullptr;
    QPushButton *cmdUpdSysParams = nullptr;
    QPushButton *cmdCutOffBtn = nullptr;
    QPushButton *HolidayHandlingBtn = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdAccessDualCtrlOp = nullptr;
    QPushButton *cmdLoadAD = nullptr;
    QPushButton *cmdDefineScreenNo = nullptr;
    QPushButton *cmdTestDMPrinter = nullptr;
    QPushButton *cmdCloseDownMiv = nullptr;
    QPushButton *cmdBackupLogs = nullptr;

    void cmdAlignCAS_Click();
    void cmdDiagCheck_Click();
    void cmdUpdSysParams_Click();
    void cmdCutOffBtn_Click();
    void HolidayHandlingBtn_Click();
    void cmdExit_Click();
    void cmdAccessDualCtrlOp_Click();
    void cmdLoadAD_Click();
    void cmdDefineScreenNo_Click();
    void cmdTestDMPrinter_Click();
    void cmdCloseDownMiv_Click();
    void cmdBackupLogs_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Journal { None, Before, After };

    QPushButton *functionButton(const QString &caption, OtherFunction function);
    // Journals the function (when it has an action text) and opens its window.
    void openFunction(OtherFunction function, Journal when, const QString &action = QString());
    // No control calls it: the terminal identity reached without the
    // dual-control panel, where its machine id stays disabled.
    void UpdateTerminalParameters();

    // The report menu, which comes back when this one closes, and its window,
    // which says whether it is still there.
    ReportMenu *m_menu = nullptr;
    QPointer<QWidget> m_menuWindow;
    MaintenanceHost &m_host;
};
