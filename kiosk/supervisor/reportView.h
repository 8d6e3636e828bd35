#pragma once

#include "kiosk/host/frmAgent.h"
#include "kiosk/reports/ReconcileFolders.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/TerminalStatisticRecord.h"

#include <QDate>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class ChequeImageView;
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

    // Report builders: each writes the report file and its journal copy;
    // false when the report could not be built (its error entry is logged).
    bool DisplayMachineTotals();
    bool DisplayTransactionDetails();
    bool DisplayCardChequeRetainedSummary();
    bool DisplayCardRetainedTxSummary();
    bool DisplayChequeRetainedTxSummary();
    bool DisplayReconcileTotals();
    bool DisplayChequeCassetteStatus();
    bool DisplayErrorStatistics();
    bool DisplayUnsentChequeDetails();
    bool DisplayHardwareFailureChequeDetails();
    // Prints the reports of the end of the day, as many copies as the
    // supervisor asks for, then the reconcile totals; false when it ended on
    // an error.
    bool ReconciliationExpress();
    void DisplayReconcileCommFailure();
    // The terminal statistics record of the reconcile totals on show, its
    // figures read when they were built, so that the host gets what was
    // printed; nullopt when a figure could not be read or no totals were
    // built (then nothing is sent).
    std::optional<QString> constructCQSMessage();
    void WriteToJournal();

    // The keypad of functions 08, 11, 12 and O09: keys 0-9 type into the box
    // that last had the focus, A-F choose the search mode, 16 and 17 show the
    // cheque's front and rear, 18 clears the box, 19 runs the function.
    void cmdNumPad_Click(int Index);
    void SetSearchMode(const QString &letter, const QString &functionCode);
    // The box the keypad types into: 1 the date box, 0 the search box.
    int keypadTarget() const { return lngKeypadTarget; }
    int searchMode() const { return lngSearchMode; }

    // Function 11: the journal of the keyed date, and searches in it.
    void ShowJournalOfDate();
    bool BuildJournalOfDate(const QDate &day, const QString &fileName);
    void SearchJrlEnterText(const QString &text, int mode);
    // Selects the next match of the pattern at or after the 1-based position
    // and gives the position after it; 0 (and the position back at the top)
    // when there is none.
    int FindInFileView(const QString &pattern, int &position, QPlainTextEdit *view);

    // Function 12: the cheques a search finds, one list entry each, and their images.
    void SearchChqImgEnterText(const QString &text, int mode);
    void showChequeImage(bool rear);
    // Next and Previous of function 12.
    void showNextChequeImage();
    void showPreviousChequeImage();
    int imageIndex() const { return intImageIndex; }

    // Function 08: both management-information files of every day of the
    // keyed range, their paths listed in List1; false for a refused range or
    // when no file was written.
    bool GenerateMIReport(const QString &startText, const QString &endText);
    // Function O09: the keyed day's logs, zipped, to the removable medium.
    void BackupLogs(const QString &dateText);

    void tmrWaiting_Timer();
    void LoadAndPrintReport();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdBackup_Click();
    // Page Up and Page Down of the report text.
    void cmdUpNext_Click();
    void cmdDownPrev_Click();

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
    // The journal of a date on show, kept whole for its backup; Print writes
    // the part it prints to the report file, which stays the report file.
    QString JournalOfDateFile;

    // Controls.
    QLabel *Label1 = nullptr;
    QGroupBox *fraPreview = nullptr;
    QPlainTextEdit *FileView = nullptr;
    QLabel *lblTextSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QLabel *lblImgDesc = nullptr;
    ChequeImageView *ImgEdit1 = nullptr;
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
    // The keypad's target follows the focus of the two entry boxes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createKeypad();
    void Form_Load();
    void arrangeJournalOfDate();
    void arrangeChequeImages();
    void arrangeMIReport();
    void arrangeLogBackup();
    // ENTER of function 08: the start date, then the end date and the files.
    void enterMIDate();
    // The Backup button of functions 08, 11 and 12: copies to removable media.
    void backupToRemovableMedia();
    void backupMIFiles();
    void backupChequeImages();
    void loadReportFile();
    // Says in the text view and a message that the report of the function
    // could not be built, and that nothing was printed.
    void reportNotBuilt();
    // Fills the text view from a text file; false when it cannot be read.
    bool loadTextFile(const QString &path);
    void txtDate_KeyPress();
    void txtSearch_KeyPress();
    void focusDateBox();
    void focusSearchBox();
    // One page of the report text up or down, as the keyboard's key would.
    void pageReport(Qt::Key key);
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
    void reportStatisticsNotBuilt();
    void reportResetNotWritten();

    mainMenu &m_menu;
    QString m_choice;
    ReportPeriod m_period;
    // The period of the reconcile totals on show: what Reset uploads and
    // closes, so that no deposit falls between two printed totals.
    ReportPeriod m_reconcilePeriod;
    // The statistics of that period, read with the totals.
    std::optional<TerminalStatistics> m_printedStatistics;
    // How far the reconciliation of the totals on show got: the host took
    // their statistics / the reset was written. A repeated Reset does only
    // what is left, so the host never gets the same figures twice.
    bool m_statisticsTaken = false;
    bool m_resetWritten = false;
    QPointer<frmAgent> m_agent;
    QList<QMetaObject::Connection> m_agentConnections;
    bool blnCQSReplied = false;
    // The answer to the upload arrived / accepted the record / was reported failed.
    bool m_cqsAnswered = false;
    bool m_cqsAccepted = false;
    bool m_failureReported = false;
    int m_replyWaitLimitMs = ReplyWaitLimitMs;
    bool m_unloaded = false;

    // Keypad and search state of the functions with a keypad.
    int lngKeypadTarget = 0;
    int lngSearchMode = 0;
    int intMatchCount = 0;
    int lngSearchPos = 1;
    int intImageIndex = 0;
    // The two dates keyed in function 08, kept between the two ENTERs.
    QString strStartDate;
    QString strEndDate;
};
