#pragma once

#include <QString>
#include <QWidget>

#include <array>

class MaintenanceHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class frmCardReader;
class frmScanner;

// The supervisor's device diagnostics: a card read on the card reader (the
// card number shown masked, each track only as read or not), a blank sheet
// through the cheque scanner with endorsement lines, stamp and image, sorted
// to the retract pocket, and, as a second use, a test of the scanner's
// endorsement printer. The window works on the program's scanner, card
// reader and receipt printer while the customer engine is stopped, holds the
// card reader for itself, and closes the devices it used when it closes; the
// engine opens them again at its next start. The sheet is not counted in
// the pockets' bookkeeping.
class frmDiagnosticCheck : public QWidget
{
    Q_OBJECT

public:
    enum Session { DiagnosticSession = 1, DotMatrixPrinterSession = 2 };
    enum Tab { CardReaderTab = 0, MivModulesTab = 1, CasPrinterTab = 2 };
    // Longest wait for the serial printer to deliver the CAS test print.
    static constexpr int CasDeliveryLimitMs = 120000;

    // The window loads for the session it is first opened for.
    frmDiagnosticCheck(MaintenanceHost &host, int sessionNo, QWidget *parent = nullptr);
    // For tests: other devices than the program's ones.
    frmDiagnosticCheck(MaintenanceHost &host, int sessionNo, frmScanner &scanner, frmCardReader &reader,
                       QWidget *parent = nullptr);
    ~frmDiagnosticCheck() override;

    // The opener's settings of the one window: the session, its heading and
    // its frame. Switches an open window to the other session.
    void showSession(int sessionNo);

    int SessionNo = DiagnosticSession;
    bool blnScannerReady = false;
    bool blnCardReaderReady = false;

    QLabel *lblHeading = nullptr;
    QGroupBox *fraButtons = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdClose = nullptr;

    QGroupBox *fraDiagnostic = nullptr;
    QTabWidget *sstActions = nullptr;
    // Card reader tab: the masked card number and each track's read status.
    QLabel *lblCardMsg = nullptr;
    QLabel *lblCardNumber = nullptr;
    QLineEdit *txtTrack1 = nullptr;
    QLineEdit *txtTrack2 = nullptr;
    QLineEdit *txtTrack3 = nullptr;
    // Scanner tab.
    QLabel *lblMivMsg1 = nullptr;
    QCheckBox *chkTestDMPrint = nullptr;
    QCheckBox *chkTestStamp = nullptr;
    QCheckBox *chkTestScanner = nullptr;
    std::array<QLineEdit *, 5> txtDML {};
    QLabel *imgCheqImg = nullptr;
    // Receipt printer tab (switched off at load).
    QLabel *lblPrinter = nullptr;
    QRadioButton *optBlankCAS = nullptr;
    QRadioButton *optKelvLogo = nullptr;
    std::array<QLineEdit *, 5> txtSomeText {};

    QGroupBox *fraTestDMPrinter = nullptr;
    QLabel *lblDMHeading = nullptr;
    std::array<QLineEdit *, 5> txtL {};
    QCheckBox *chkPrintStamp = nullptr;

    QTimer *tmrWaiting = nullptr;
    QTimer *tmrCardReader = nullptr;

    // The image box shows a picture.
    bool imageShown() const;

    // What the card tab shows of a track: whether it was read, never the data.
    static QString trackStatus(const QString &track);
    // The card number of the tracks masked to its first 6 and last 4 digits;
    // empty when neither track 2 nor track 1 holds one.
    static QString maskedCardNumber(const QString &track1, const QString &track2);

    void cmdTest_Click();
    void cmdClose_Click();
    void sstActions_Click(int tab);
    void chkTestScanner_Click();
    void optBlankCAS_Click();

    void mScannerE_CodelineReady(const QString &strCodeLine);
    void mScannerE_ESCROWREADY(int id);
    void mScannerE_ESCROWFAIL(int id);
    void mScannerE_EJLOWERFAIL(int id);
    void mScannerE_HALLEJFAIL(int id);
    void mScannerE_MACHOK(int id);
    void mScannerE_PRINTERFAIL(int id);
    void mScannerE_PRINTERWARN(int id);
    void mScannerE_STAMPWARN(int id);
    void mScannerE_Failure(const QString &msg);
    void mScannerE_JammedFailure(const QString &msg);
    void mScannerE_EndOfProcessing();
    void mScannerE_Jam();
    void mScannerE_OnBoardImageReady(const QString &RootName, bool ScanOk);
    void mScannerE_ImageReady(const QString &ImgF, const QString &ImgR);
    void mScannerE_ScanFailed();
    void mCardReaderE_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3, int fault);
    void mCardReaderE_CardTaken();

    // Tests shorten the wait for the serial printer.
    void setCasDeliveryLimit(int ms) { m_casDeliveryLimitMs = ms; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    QWidget *createCardReaderTab();
    QWidget *createModulesTab();
    QWidget *createPrinterTab();
    void createPrinterTestFrame();
    void Form_Load();
    void bindDevices();
    void Form_Unload();
    void TestScanner();
    void TestCasPrinter();
    void StartImageWait(int interval);
    void StopImageWait();
    void tmrWaiting_Timer();
    void showImage(const QString &file);
    void clearImage();
    void clearCard();
    void warn(const QString &text, bool withLineEnd);
    void enableWindow();

    MaintenanceHost &m_host;
    frmScanner &m_scanner;
    frmCardReader &m_reader;
    bool m_unloaded = false;
    int m_casDeliveryLimitMs = CasDeliveryLimitMs;
};
