#pragma once

#include "kiosk/host/frmAgent.h"
#include "kiosk/reports/ReconcileFolders.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/ReportPeriod.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class mainMenu;

// The one window in which every supervisor function of the report menu runs:
// it builds the function's report file, shows it, prints it on the receipt
// printer and, for the reconcile totals, carries the Reset button of the
// end-of-day reconciliation.
class reportView : public QWidget
{
    Q_OBJECT

public:
    // Loads the viewer for the menu's current function code.
    explicit reportView(mainMenu &menu, QWidget *parent = nullptr);
    ~reportView() override;

    // Whether the viewer can run the function of the code.
    static bool hasFunction(const QString &code);

    // The function code the viewer was loaded for.
    QString choice() const { return m_choice; }
    void setHeading(const QString &heading);

    void ShowFraPreview(bool a, bool b, bool c, bool d, bool e, bool f);
    void ShowFraButtons(bool a, bool b, bool c, bool d, bool e, bool f);
    void ShowFraSubForm(bool a, bool b, bool c, bool d, bool e);

    // Report builders: each writes the report file and its journal copy.
    void DisplayMachineTotals();
    void DisplayTransactionDetails();
    void DisplayReconcileTotals();
    void DisplayReconcileCommFailure();
    // The terminal statistics record of the period; nullopt when a figure
    // could not be read (then nothing is sent).
    std::optional<QString> constructCQSMessage();
    void WriteToJournal();

    void tmrWaiting_Timer();
    void LoadAndPrintReport();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdBackup_Click();

    // Answers of the host agent while functions 06 and 07 run.
    void fAgent_CQSready(bool sta, const QString &exc_code);
    void fAgent_Paramready(const QString &errcd);

    // How long the reconciliation waits for the upload's answer (70 s).
    void setReplyWaitLimitMs(int ms) { m_replyWaitLimitMs = ms; }
    const ReportPeriod &period() const { return m_period; }
    bool cqsReplied() const { return blnCQSReplied; }

    // Report members.
    QString reportHeader;
    QString reportContent;
    QString rccType;
    ReconcileTotals reconcileTotals;
    QString ReconcileTotalsText;
    ReconcileFolders folders;

    // Controls.
    QLabel *Label1 = nullptr;
    QGroupBox *fraPreview = nullptr;
    QPlainTextEdit *FileView = nullptr;
    QLabel *lblTextSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QLabel *lblImgDesc = nullptr;
    QLabel *ImgEdit1 = nullptr;
    QGroupBox *fraButtons = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdUpNext = nullptr;
    QPushButton *cmdDownPrev = nullptr;
    QPushButton *cmdBackup = nullptr;
    QListWidget *List1 = nullptr;
    QGroupBox *fraSubForm = nullptr;
    QGroupBox *fraSearchDate = nullptr;
    QLineEdit *txtDate = nullptr;
    QLabel *lblMsg = nullptr;
    QLabel *lblInstruction = nullptr;
    QGroupBox *fraKeyPad = nullptr;
    QList<QPushButton *> cmdNumPad;
    QTimer tmrWaiting;

    static constexpr int ReplyWaitLimitMs = 70000;
    static constexpr int PrintWaitLimitMs = 300000;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void Form_Load();
    void loadReportFile();
    // Writes the journal slice to print and gives its path; empty when there is nothing.
    QString saveJournalSlice();
    // The report frame: period, build, report file, journal copy; an error
    // is logged under the report's name.
    template<typename Build>
    bool runReport(const QString &reportName, Build build);
    void bindAgent();
    void releaseAgent();
    void reconcile();
    void reportUploadFailure();

    mainMenu &m_menu;
    QString m_choice;
    ReportPeriod m_period;
    QPointer<frmAgent> m_agent;
    QList<QMetaObject::Connection> m_agentConnections;
    bool blnCQSReplied = false;
    // The answer to the upload arrived / accepted the record / was reported failed.
    bool m_cqsAnswered = false;
    bool m_cqsAccepted = false;
    bool m_failureReported = false;
    int m_replyWaitLimitMs = ReplyWaitLimitMs;
    bool m_unloaded = false;
};
