#pragma once

#include "kiosk/maintenance/ReportMenu.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class SupervisorHost;
class reportView;

// The supervisor's report menu: one button per supervisor function. A button
// records the function's code, opens the report viewer with the function's
// heading and hides the menu until the viewer closes. The maintenance
// windows see it as their ReportMenu.
class mainMenu : public QWidget, public ReportMenu
{
    Q_OBJECT

public:
    enum class Opening { SupervisorCard, SystemConfiguration };

    // What the main window calls: after a supervisor card was taken, when the
    // uploader has stopped (SupervisorCard), and from its "System
    // &Configuration..." item (SystemConfiguration: Quit in place of Exit).
    // Loads the menu when it is not loaded and shows it, not modal.
    static mainMenu *showForSupervisor(SupervisorHost &host, Opening opening = Opening::SupervisorCard);
    // The loaded menu; null when none is.
    static mainMenu *current();

    explicit mainMenu(SupervisorHost &host, QWidget *parent = nullptr);
    ~mainMenu() override;

    SupervisorHost &host() const { return m_host; }
    reportView *viewer() const;

    // NoReconcileNeeded, HardwareFailuresRecorded when deposits of the period
    // suffered a hardware failure, or ReconcileCheckFailed when that could not
    // be found out.
    static constexpr int NoReconcileNeeded = 0;
    static constexpr int HardwareFailuresRecorded = 2;
    static constexpr int ReconcileCheckFailed = 3;
    int isReconcileReq();

    // Opens the viewer for a report button's code.
    void openFunction(const QString &code);
    void CMD_EXIT_Click();
    void CMD_QUIT_Click();
    void cmdOtherFunctions_Click();

    QWidget &menuWindow() override { return *this; }
    QString reportFile() const override { return OutputFile; }
    void openLogBackup() override;

    // Public variables.
    QString OutputFile;
    QString DateFmt;
    QString mm_Choice;

    QLabel *lblHeading = nullptr;
    QPushButton *CMD_MIV_TOTAL = nullptr;
    QPushButton *CMD_PRNT_TX_DET = nullptr;
    QPushButton *CMD_PRNT_CRD_RET_TIME_CHQ_SUMM = nullptr;
    QPushButton *CMD_PRNT_ERR_STATS = nullptr;
    QPushButton *CMD_PRNT_HARDWARE_FAIL_CHQ = nullptr;
    QPushButton *CMD_BKUP_JRN = nullptr;
    QPushButton *CMD_RECON_TOTALS = nullptr;
    QPushButton *cmdOtherFunctions = nullptr;
    QPushButton *CMD_EXIT = nullptr;
    QPushButton *CMD_PRNT_CRD_RET_TX_SUMM = nullptr;
    QPushButton *CMD_PRNT_TIME_CHQ_TX_SUMM = nullptr;
    QPushButton *CMD_ONE_TOUCH_PRNT = nullptr;
    QPushButton *CMD_UPLD_MAC_MI_RPT = nullptr;
    QPushButton *CMD_CHQ_CASS_STATS = nullptr;
    QPushButton *CMD_BKUP_CHQ_IMG = nullptr;
    QPushButton *CMD_PRNT_UNSENT_CHQ = nullptr;
    QPushButton *CMD_QUIT = nullptr;

    // The viewer heading of a function code; empty for none.
    static QString headingOf(const QString &code);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *functionButton(const QString &caption, const QString &code);
    void Form_Load();
    void unload();

    SupervisorHost &m_host;
    QPointer<reportView> m_viewer;
    bool m_unloaded = false;
};
