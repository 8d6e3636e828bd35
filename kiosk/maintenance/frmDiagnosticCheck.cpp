/*
 * Runs the supervisor's hardware tests for the card reader, the scanner with its dot matrix
 * printer and stamp, and the CAS printer, in one of two sessions chosen by SessionNo. Loading
 * connects the device signals first and initialises the devices afterwards; unloading closes them
 * and drops the connections once. The Test button mostly just starts something: for a sheet of
 * paper it opens the gate, and the scanner's signals then drive printing, stamping, parking,
 * showing the image and sorting. Card results likewise arrive by signal. Faults of the scanner go
 * to the log rather than to a message box.
 */
#include "kiosk/maintenance/frmDiagnosticCheck.h"

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardValidation.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/MaintenancePrinter.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString DiagnosticLineEnd = QStringLiteral("\r\n");
// Each Sort call in this window uses this pocket, whether the scan succeeded or failed.
constexpr int RetractPocket = 0;

frmLogger &diagnosticLog()
{
    return frmLogger::instance();
}

QString presetLine(int line)
{
    return QStringLiteral("I'm printing something at Line %1.").arg(line);
}

// The digits at the start of a text, after its start sentinel.
QString leadingDigits(const QString &text)
{
    // The caller must have removed the sentinel, since any character that is not a digit ends the
    // run: "12345=99" gives "12345", while ";12345" gives an empty text. The limit of 128 is
    // needed because isDigit also accepts the digits of other scripts.
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    return text.left(end);
}

void informationBox(const QString &title, const QString &text)
{
    showMessage(title, text, Prompter::Icon::Information);
}

} // namespace

// Supplies the shared scanner and card reader; the constructor below takes them as parameters and
// does the work.
frmDiagnosticCheck::frmDiagnosticCheck(MaintenanceHost &host, int sessionNo, QWidget *parent)
    : frmDiagnosticCheck(host, sessionNo, frmScanner::instance(), frmCardReader::instance(), parent)
{ }

// The host and both devices are held by reference and must outlive the window, because the
// destructor still calls them.
frmDiagnosticCheck::frmDiagnosticCheck(MaintenanceHost &host, int sessionNo, frmScanner &scanner,
                                       frmCardReader &reader, QWidget *parent)
    : QWidget(parent)
    , SessionNo(sessionNo)
    , m_host(host)
    , m_scanner(scanner)
    , m_reader(reader)
{
    // The controls come first: Form_Load sets their states and connects signals whose handlers
    // write to them.
    createControls();
    Form_Load();
}

frmDiagnosticCheck::~frmDiagnosticCheck()
{
    // Covers a window that is destroyed without having been closed. After a close this call does
    // nothing.
    Form_Unload();
}

// ---------------------------------------------------------------- controls

void frmDiagnosticCheck::createControls()
{
    setWindowTitle(QStringLiteral("Diagnostic Check"));
    lblHeading = new QLabel(QStringLiteral("Diagnostic (Routine Check)"), this);

    fraButtons = new QGroupBox(this);
    cmdTest = new QPushButton(QStringLiteral("Test"), fraButtons);
    cmdClose = new QPushButton(QStringLiteral("Close"), fraButtons);
    auto *buttons = new QHBoxLayout(fraButtons);
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdClose);

    fraDiagnostic = new QGroupBox(QStringLiteral("Diagnostic Actions:"), this);
    sstActions = new QTabWidget(fraDiagnostic);
    // The pages are addressed elsewhere by CardReaderTab, MivModulesTab and CasPrinterTab, so the
    // order of these addTab calls has to agree with those constants.
    sstActions->addTab(createCardReaderTab(), QStringLiteral("Magnetic Card Reader"));
    sstActions->addTab(createModulesTab(), QStringLiteral("MIV Modules"));
    sstActions->addTab(createPrinterTab(), QStringLiteral("CAS Printer"));
    // Set while currentChanged is still unconnected, so sstActions_Click does not run during
    // construction and its resetting of the options does not take place.
    sstActions->setCurrentIndex(MivModulesTab);
    auto *diagnostic = new QVBoxLayout(fraDiagnostic);
    diagnostic->addWidget(sstActions);

    createPrinterTestFrame();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(fraDiagnostic);
    layout->addWidget(fraTestDMPrinter);
    layout->addWidget(fraButtons);

    // Neither timer has an interval: nothing starts them.
    tmrWaiting = new QTimer(this);
    tmrCardReader = new QTimer(this);
    connect(tmrWaiting, &QTimer::timeout, this, &frmDiagnosticCheck::tmrWaiting_Timer);

    connect(cmdTest, &QPushButton::clicked, this, &frmDiagnosticCheck::cmdTest_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDiagnosticCheck::cmdClose_Click);
    connect(sstActions, &QTabWidget::currentChanged, this, &frmDiagnosticCheck::sstActions_Click);
    connect(chkTestScanner, &QCheckBox::clicked, this, &frmDiagnosticCheck::chkTestScanner_Click);
    connect(optBlankCAS, &QRadioButton::clicked, this, &frmDiagnosticCheck::optBlankCAS_Click);
}

QWidget *frmDiagnosticCheck::createCardReaderTab()
{
    auto *tab = new QWidget(this);
    lblCardMsg = new QLabel(
        QStringLiteral("Insert a valid magnetic card into the card reader to test whether it is working fine..."), tab);
    lblCardMsg->setWordWrap(true);
    lblCardNumber = new QLabel(tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(lblCardMsg);
    layout->addWidget(lblCardNumber);
    // Builds one framed box and returns its edit field. Read-only, because it shows a status word
    // and takes no input. The Qt parents own the widgets, so the pointers kept in the members need
    // no delete.
    const auto trackBox = [tab, layout](int track) {
        auto *frame = new QGroupBox(QStringLiteral("Track #%1").arg(track), tab);
        auto *box = new QLineEdit(frame);
        box->setReadOnly(true);
        (new QVBoxLayout(frame))->addWidget(box);
        layout->addWidget(frame);
        return box;
    };
    txtTrack1 = trackBox(1);
    txtTrack2 = trackBox(2);
    txtTrack3 = trackBox(3);
    return tab;
}

QWidget *frmDiagnosticCheck::createModulesTab()
{
    auto *tab = new QWidget(this);
    lblMivMsg1 = new QLabel(QStringLiteral("Please prepare a blank sheet of paper (About a valid cheque size) for "
                                           "testing the following items with MIV. Select the items to test and press "
                                           "the 'Test' button to start testing..."),
                            tab);
    lblMivMsg1->setWordWrap(true);
    chkTestDMPrint = new QCheckBox(QStringLiteral("Test Dot Matrix Printing"), tab);
    chkTestDMPrint->setChecked(true);
    chkTestStamp = new QCheckBox(QStringLiteral("Test Stamping"), tab);
    chkTestStamp->setChecked(true);
    chkTestScanner = new QCheckBox(QStringLiteral("Show Scanned Image"), tab);
    chkTestScanner->setChecked(true);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(lblMivMsg1);
    layout->addWidget(chkTestDMPrint);
    layout->addWidget(chkTestStamp);
    layout->addWidget(chkTestScanner);
    for (int i = 0; i < int(txtDML.size()); ++i) {
        txtDML[i] = new QLineEdit(presetLine(i + 1), tab);
        layout->addWidget(txtDML[i]);
    }
    auto *imageFrame = new QGroupBox(QStringLiteral("Cheque Image"), tab);
    imgCheqImg = new QLabel(imageFrame);
    // showImage scales to the label's current size, so the minimum keeps room for a picture while
    // the label is still empty.
    imgCheqImg->setMinimumSize(320, 140);
    imgCheqImg->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(imageFrame))->addWidget(imgCheqImg);
    layout->addWidget(imageFrame);
    return tab;
}

QWidget *frmDiagnosticCheck::createPrinterTab()
{
    auto *tab = new QWidget(this);
    lblPrinter = new QLabel(QStringLiteral("Press the 'Test' button to test whether the CAS printer is working fine..."),
                            tab);
    optBlankCAS = new QRadioButton(QStringLiteral("Test printing with blank CAS sheet"), tab);
    // Both radio buttons have the tab as parent, which makes them exclusive: choosing one clears
    // the other, and TestCasPrinter finds exactly one of them checked.
    optBlankCAS->setChecked(true);
    optKelvLogo = new QRadioButton(QStringLiteral("Test printing with Kelv Logo and some text printed on CAS sheet"),
                                   tab);
    auto *lines = new QFormLayout;
    for (int i = 0; i < int(txtSomeText.size()); ++i) {
        txtSomeText[i] = new QLineEdit(presetLine(i + 1), tab);
        lines->addRow(QStringLiteral("Line%1:").arg(i + 1), txtSomeText[i]);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(lblPrinter);
    layout->addWidget(optBlankCAS);
    layout->addWidget(optKelvLogo);
    layout->addLayout(lines);
    return tab;
}

void frmDiagnosticCheck::createPrinterTestFrame()
{
    fraTestDMPrinter = new QGroupBox(QStringLiteral("Test Dot Matrix Printer:"), this);
    lblDMHeading = new QLabel(QStringLiteral("Please prepare a blank sheet of paper (About 160mm x 80mm) to print the "
                                             "following lines with the MIV dot matrix printer, then press the 'Test' "
                                             "button..."),
                              fraTestDMPrinter);
    lblDMHeading->setWordWrap(true);
    auto *lines = new QFormLayout;
    // As with the lines of the modules tab, entries 0 to 4 are read by index when the codeline
    // arrives.
    for (int i = 0; i < int(txtL.size()); ++i) {
        txtL[i] = new QLineEdit(presetLine(i + 1), fraTestDMPrinter);
        lines->addRow(QStringLiteral("Line%1:").arg(i + 1), txtL[i]);
    }
    chkPrintStamp = new QCheckBox(QStringLiteral("Test Stamping"), fraTestDMPrinter);
    auto *layout = new QVBoxLayout(fraTestDMPrinter);
    layout->addWidget(lblDMHeading);
    layout->addLayout(lines);
    layout->addWidget(chkPrintStamp);
}

// ---------------------------------------------------------------- life cycle

void frmDiagnosticCheck::showSession(int sessionNo)
{
    // Switches the session of an existing window without loading it again: the devices stay
    // connected and initialised. The scanner handlers read SessionNo when a signal arrives, so a
    // switch also applies to a sheet that is already on its way. Hiding the other session's frame
    // happens here and not in Form_Load.
    SessionNo = sessionNo;
    const bool diagnostic = sessionNo == DiagnosticSession;
    lblHeading->setText(diagnostic ? QStringLiteral("Diagnostic Check") : QStringLiteral("Test Dot Matrix Printer"));
    fraButtons->setVisible(true);
    if (diagnostic) {
        fraTestDMPrinter->setVisible(false);
        fraDiagnostic->setVisible(true);
    } else {
        fraDiagnostic->setVisible(false);
        fraTestDMPrinter->setVisible(true);
    }
}

void frmDiagnosticCheck::Form_Load()
{
    // Takes back the tick set in createModulesTab, so a test made before the first change of tab
    // does not stamp.
    chkTestStamp->setChecked(false);
    chkTestStamp->setVisible(false);
    // The page stays in the tab bar but cannot be picked by the user.
    sstActions->setTabEnabled(CasPrinterTab, false);

    if (SessionNo == DiagnosticSession) {
        fraDiagnostic->setVisible(true);
    } else {
        fraTestDMPrinter->setVisible(true);
        // The stamp follows the system parameter; the supervisor cannot change it.
        chkPrintStamp->setEnabled(true);
        chkPrintStamp->setChecked(SP.blnFrontCrossing);
        chkPrintStamp->setEnabled(false);
    }
    for (QLineEdit *line : txtSomeText)
        line->setEnabled(false);

    // Connected before the init calls below, so that a signal raised during initialisation is not
    // lost.
    bindDevices();

    // Cleared before init and not after it: mScannerE_MACHOK sets the flag, and clearing it later
    // would wipe out a report that came during init.
    blnScannerReady = false;
    // The result is only logged and loading goes on. Whether a test may start depends on MACHOK,
    // not on this value.
    if (m_scanner.init(true))
        diagnosticLog().Info(QStringLiteral("DAVImage Initialise Successfully!"));
    else
        diagnosticLog().Error(QStringLiteral("DAVImage Initialise Failed!"));
    // The reader's readiness, unlike the scanner's, is the return value itself and is not updated
    // by a later signal.
    blnCardReaderReady = m_reader.init();
    m_scanner.SetImagePathDiag();
    m_scanner.WhichSource = 2;
}

// Runs once, from Form_Load. Form_Unload removes the connections per device with disconnect(this),
// so a further signal of the reader or the scanner connected here needs no matching line there.
void frmDiagnosticCheck::bindDevices()
{
    // The main window leaves the card reader's events to this window.
    m_host.holdCardReader(true);
    connect(&m_reader, &frmCardReader::CardInPosition, this, &frmDiagnosticCheck::mCardReaderE_CardInPosition);
    connect(&m_reader, &frmCardReader::CardTaken, this, &frmDiagnosticCheck::mCardReaderE_CardTaken);

    MaintenancePrinter::closeOnFault(this);

    frmScanner *s = &m_scanner;
    connect(s, &frmScanner::CodelineReady, this, &frmDiagnosticCheck::mScannerE_CodelineReady);
    connect(s, &frmScanner::ESCROWREADY, this, &frmDiagnosticCheck::mScannerE_ESCROWREADY);
    connect(s, &frmScanner::ESCROWFAIL, this, &frmDiagnosticCheck::mScannerE_ESCROWFAIL);
    connect(s, &frmScanner::EJLOWERFAIL, this, &frmDiagnosticCheck::mScannerE_EJLOWERFAIL);
    connect(s, &frmScanner::HALLEJFAIL, this, &frmDiagnosticCheck::mScannerE_HALLEJFAIL);
    connect(s, &frmScanner::MACHOK, this, &frmDiagnosticCheck::mScannerE_MACHOK);
    connect(s, &frmScanner::PRINTERFAIL, this, &frmDiagnosticCheck::mScannerE_PRINTERFAIL);
    connect(s, &frmScanner::PRINTERWARN, this, &frmDiagnosticCheck::mScannerE_PRINTERWARN);
    connect(s, &frmScanner::STAMPWARN, this, &frmDiagnosticCheck::mScannerE_STAMPWARN);
    connect(s, &frmScanner::Failure, this, &frmDiagnosticCheck::mScannerE_Failure);
    connect(s, &frmScanner::JammedFailure, this, &frmDiagnosticCheck::mScannerE_JammedFailure);
    connect(s, &frmScanner::EndOfProcessing, this, &frmDiagnosticCheck::mScannerE_EndOfProcessing);
    connect(s, &frmScanner::Jam, this, &frmDiagnosticCheck::mScannerE_Jam);
    connect(s, &frmScanner::OnBoardImageReady, this, &frmDiagnosticCheck::mScannerE_OnBoardImageReady);
    connect(s, &frmScanner::ImageReady, this, &frmDiagnosticCheck::mScannerE_ImageReady);
    connect(s, &frmScanner::ScanFailed, this, &frmDiagnosticCheck::mScannerE_ScanFailed);
}

void frmDiagnosticCheck::closeEvent(QCloseEvent *event)
{
    // A closed window stays unbound, as only the constructor's path connects the devices. Showing
    // it again would not bring the tests back; that takes a new window.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmDiagnosticCheck::Form_Unload()
{
    // Reached from closeEvent and again from the destructor. Without the flag the second run would
    // close devices that another window may have taken into use since, and would release the card
    // reader hold twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_reader.WithReader())
        m_reader.DeviceClose();
    m_scanner.DeviceClose();
    MaintenancePrinter::closeIfWorking();
    // The connections go before the hold is released, so that the main window and this one do not
    // both act on the reader's events.
    m_reader.disconnect(this);
    m_scanner.disconnect(this);
    m_host.holdCardReader(false);
}

void frmDiagnosticCheck::cmdClose_Click()
{
    close();
}

// ---------------------------------------------------------------- tests

void frmDiagnosticCheck::cmdTest_Click()
{
    // In this session the tabs are hidden, so the selected page is not consulted.
    if (SessionNo == DotMatrixPrinterSession) {
        chkTestDMPrint->setChecked(true);
        TestScanner();
        return;
    }
    switch (sstActions->currentIndex()) {
    // This test only tells the supervisor what to do. The result appears when a card is inserted
    // and mCardReaderE_CardInPosition fills the boxes.
    case CardReaderTab:
        if (blnCardReaderReady)
            informationBox(QStringLiteral("Card Reader Ready"),
                           QStringLiteral("Please insert a valid magnetic card into the card reader for testing.")
                               + DiagnosticLineEnd + QStringLiteral("Press OK button to proceed."));
        else
            informationBox(QStringLiteral("Card Reader Not Ready"),
                           QStringLiteral("Card reader is not working.") + DiagnosticLineEnd
                               + QStringLiteral("The card reader may have some problem. Please check."));
        break;
    case MivModulesTab:
        TestScanner();
        break;
    case CasPrinterTab:
        TestCasPrinter();
        break;
    default:
        break;
    }
}

void frmDiagnosticCheck::TestScanner()
{
    BusyCursor busy(this);
    // True only after the scanner has reported MACHOK. Until then the gate stays shut and the
    // supervisor gets the error box.
    if (!blnScannerReady) {
        informationBox(QStringLiteral("Zarn Error"), QStringLiteral("Zarn is not working.") + DiagnosticLineEnd
                                                         + QStringLiteral("The Zarn may have some problem. Please check."));
        return;
    }
    informationBox(QStringLiteral("Zarn Ready"),
                   QStringLiteral("Please insert a blank sheet of paper into the feeder for testing.") + DiagnosticLineEnd
                       + QStringLiteral("Press OK button to proceed."));
    // OpenGate only begins the test. What follows is driven by signals: mScannerE_CodelineReady
    // prints and parks the sheet, and the escrow or image handlers sort it. An exception is caught
    // here because this runs inside a Qt slot, and Qt does not support exceptions passing through
    // its event loop.
    try {
        m_scanner.OpenGate(1);
    } catch (const std::exception &e) {
        m_scanner.DeviceClose();
        diagnosticLog().Error(QString::fromUtf8(e.what()));
    }
}

void frmDiagnosticCheck::TestCasPrinter()
{
    BusyCursor busy(this);
    QString text;
    QString bitmap;
    if (optBlankCAS->isChecked()) {
        // Feeds paper without printing: 25 line feeds and the closing line end make 26 in all.
        text = QString(25, QLatin1Char('\n')) + DiagnosticLineEnd;
    } else if (optKelvLogo->isChecked()) {
        // The path and the file name are joined without a separator, so ImgPath has to end with
        // one.
        bitmap = gSettings.ImgPath + QStringLiteral("Head.bmp");
        for (const QLineEdit *line : txtSomeText)
            text += line->text() + DiagnosticLineEnd;
        // Only a printer that is not on USB gets the extra feed after the text. A line "A" is sent
        // as "A" and a line end, and the 25 line feeds follow the last line.
        if (!MaintenancePrinter::usbInUse())
            text += QString(25, QLatin1Char('\n')) + DiagnosticLineEnd;
    }
    // Two stages: a false result here is reported at once, while a job that was accepted is still
    // waited for below before success is announced.
    if (!MaintenancePrinter::TestCASPrinter(text, bitmap)) {
        showMessage(QStringLiteral("Test CAS Printer"), QStringLiteral("Test CAS Printer unsuccessfully, please check."),
                    Prompter::Icon::Exclamation);
        return;
    }
    // Not delivered in time: the release is taken back, and nothing said.
    if (MaintenancePrinter::awaitDelivery(m_casDeliveryLimitMs))
        informationBox(QStringLiteral("Test CAS Printer"),
                       QStringLiteral("Test CAS Printer successfully, please verify the result."));
}

// ---------------------------------------------------------------- controls' events

void frmDiagnosticCheck::sstActions_Click(int tab)
{
    // Runs on each change of page and clears what the last test left there, so that an old card
    // status or picture is not taken for a new result.
    switch (tab) {
    case CardReaderTab:
        clearCard();
        break;
    case MivModulesTab:
        clearImage();
        // The stamp option too, hidden as it is: from now on the test stamps.
        chkTestDMPrint->setChecked(true);
        chkTestScanner->setChecked(true);
        chkTestStamp->setChecked(true);
        break;
    case CasPrinterTab:
        optBlankCAS->setChecked(true);
        break;
    default:
        break;
    }
}

void frmDiagnosticCheck::chkTestScanner_Click()
{
    // Connected to clicked, which Qt emits for the user's action but not for setChecked, so the
    // ticks set in sstActions_Click do not come through here.
    if (!chkTestScanner->isChecked())
        clearImage();
}

void frmDiagnosticCheck::optBlankCAS_Click()
{
    for (QLineEdit *line : txtSomeText)
        line->setEnabled(false);
}

// ---------------------------------------------------------------- card reader

QString frmDiagnosticCheck::trackStatus(const QString &track)
{
    // Turns a track into one of three words. An empty track and the reader's decode error marker
    // are told apart first; whatever else arrives counts as read, without a check of its content.
    if (track.isEmpty())
        return QStringLiteral("No data");
    if (track == TrackDecodeError)
        return QStringLiteral("Not read");
    return QStringLiteral("Read");
}

QString frmDiagnosticCheck::maskedCardNumber(const QString &track1, const QString &track2)
{
    // Track 2 is tried first, with or without its start sentinel: ";12345=99" yields "12345". If
    // it gives no digits, track 1 is used, but only when it starts with "%B": "%B12345^NAME"
    // yields "12345" too.
    QString number = leadingDigits(track2.startsWith(QLatin1Char(';')) ? track2.mid(1) : track2);
    if (number.isEmpty() && track1.startsWith(QLatin1String("%B")))
        number = leadingDigits(track1.mid(2));
    // An empty result means that neither track held a number, and the label then stays blank. The
    // digits leave this function only through MaskCardNumber.
    return number.isEmpty() ? QString() : MaskCardNumber(number);
}

// Called for a newly inserted card as well as on a change to the card page, so nothing of the
// previous card stays beside the new status.
void frmDiagnosticCheck::clearCard()
{
    txtTrack1->clear();
    txtTrack2->clear();
    txtTrack3->clear();
    lblCardNumber->clear();
}

void frmDiagnosticCheck::mCardReaderE_CardInPosition(const QString &track1, const QString &Track2,
                                                     const QString &Track3, int)
{
    // The tracks are secrets of the card: the window shows whether each was
    // read and the card number masked, never the data.
    clearCard();
    txtTrack1->setText(trackStatus(track1));
    txtTrack2->setText(trackStatus(Track2));
    txtTrack3->setText(trackStatus(Track3));
    const QString number = maskedCardNumber(track1, Track2);
    lblCardNumber->setText(number.isEmpty() ? QString() : QStringLiteral("Card number: ") + number);
}

void frmDiagnosticCheck::mCardReaderE_CardTaken()
{
    // The main window has handed over the reader's events while this window is open, so ending the
    // transaction falls to this handler.
    m_reader.transactionEnd();
}

// ---------------------------------------------------------------- scanner

void frmDiagnosticCheck::mScannerE_CodelineReady(const QString &)
{
    // The options of the modules page count only while that page is selected. With another page in
    // front, nothing is printed or stamped and the sheet goes straight to Park.
    if (SessionNo == DiagnosticSession && sstActions->currentIndex() == MivModulesTab) {
        // Without the tick the printer is still called, with five empty lines, so the calls that
        // follow are the same either way.
        if (chkTestDMPrint->isChecked())
            m_scanner.TxtPrinter(txtDML[0]->text(), txtDML[1]->text(), txtDML[2]->text(), txtDML[3]->text(),
                                 txtDML[4]->text());
        else
            m_scanner.TxtPrinter(QString(), QString(), QString(), QString(), QString());
        if (chkTestStamp->isChecked())
            m_scanner.Stamp();
    } else if (SessionNo == DotMatrixPrinterSession) {
        m_scanner.TxtPrinter(txtL[0]->text(), txtL[1]->text(), txtL[2]->text(), txtL[3]->text(), txtL[4]->text());
        // Stamping here needs both the box and the system parameter. The box was set from that
        // parameter at loading and is locked, and the parameter is read again at this moment.
        if (chkPrintStamp->isChecked() && SP.blnFrontCrossing)
            m_scanner.Stamp();
    }
    // Outside the branches on purpose: each sheet has to be parked, printed or not, and only after
    // its text and stamp have been requested.
    m_scanner.Park();
}

void frmDiagnosticCheck::mScannerE_ESCROWREADY(int)
{
    // Not tied to a session. For the dot matrix session this is the only Sort call on the path of
    // a successful scan, as the image handlers return before theirs.
    m_scanner.Sort(RetractPocket);
}

void frmDiagnosticCheck::mScannerE_OnBoardImageReady(const QString &RootName, bool ScanOk)
{
    // Keeps an exception from the device or the file handling inside the slot; it ends as a log
    // line with number and description.
    try {
        diagnosticLog().Info(QStringLiteral("*** mScannerE_OnBoardImageReady ***"));
        diagnosticLog().Info(QStringLiteral("RootName = ") + RootName);
        diagnosticLog().Info(QStringLiteral("scanok = ") + TrueFalse(ScanOk));
        if (!ScanOk) {
            diagnosticLog().Error(QStringLiteral("**Image failed to store on disk**"));
            return;
        }
        StopImageWait();
        // RootName carries no folder: "A1" becomes "A1.front.jpg", which is looked up below
        // TempPicPath. The two are joined as they are, so TempPicPath must end with a separator.
        const QString frontJpeg = RootName + QStringLiteral(".front.jpg");
        diagnosticLog().Info(QStringLiteral("Diagnostic FrontJpeg: ") + frontJpeg);
        // This session shows no picture and leaves the sorting to mScannerE_ESCROWREADY.
        if (SessionNo == DotMatrixPrinterSession)
            return;
        if (chkTestScanner->isChecked()) {
            // Cleared first because showImage leaves the label alone when the file cannot be read;
            // the previous sheet's picture would then remain.
            clearImage();
            showImage(gSettings.TempPicPath + frontJpeg);
        }
        m_scanner.Sort(RetractPocket);
    } catch (const std::exception &e) {
        const ErrorInfo error = errorInfoOf(e);
        diagnosticLog().Error(QString::number(error.number) + QStringLiteral(" - ") + error.description);
    }
}

void frmDiagnosticCheck::mScannerE_ImageReady(const QString &, const QString &)
{
    // Counterpart of mScannerE_OnBoardImageReady for images reported by the other signal. The
    // names passed in are ignored: the file is the scanner's FrontName with ".jpg" added and no
    // folder put before it, so FrontName has to hold the full path.
    StopImageWait();
    if (SessionNo == DotMatrixPrinterSession)
        return;
    if (chkTestScanner->isChecked()) {
        clearImage();
        showImage(m_scanner.FrontName + QStringLiteral(".jpg"));
    }
    m_scanner.Sort(RetractPocket);
}

void frmDiagnosticCheck::mScannerE_ScanFailed()
{
    // Does not look at the session: a sheet that could not be scanned is sorted out in both, while
    // the two image handlers above do so only outside the dot matrix session.
    StopImageWait();
    clearImage();
    diagnosticLog().Warn(QStringLiteral("Scan Failed. Rejecting the document...."));
    m_scanner.Sort(RetractPocket);
}

void frmDiagnosticCheck::warn(const QString &text, bool withLineEnd)
{
    // Goes to the log without a message box, so a series of faults does not stack up windows in
    // front of the supervisor. The flag only adds a line end to the logged text.
    diagnosticLog().Warn(withLineEnd ? text + DiagnosticLineEnd : text);
}

void frmDiagnosticCheck::enableWindow()
{
    // Shared by the fault handlers for the paper path and by mScannerE_EndOfProcessing, so that
    // the window accepts input again however the sheet's run ended.
    setEnabled(true);
}

void frmDiagnosticCheck::mScannerE_EJLOWERFAIL(int)
{
    enableWindow();
    warn(QStringLiteral("Zarn EJLOWERFAIL"), true);
}

void frmDiagnosticCheck::mScannerE_ESCROWFAIL(int)
{
    enableWindow();
    warn(QStringLiteral("Zarn ESCROWFAIL"), false);
}

void frmDiagnosticCheck::mScannerE_Failure(const QString &)
{
    enableWindow();
    warn(QStringLiteral("Zarn is out of order, please check."), true);
}

void frmDiagnosticCheck::mScannerE_HALLEJFAIL(int)
{
    enableWindow();
    warn(QStringLiteral("Zarn HALLEJFAIL, please check."), true);
}

void frmDiagnosticCheck::mScannerE_JammedFailure(const QString &)
{
    enableWindow();
    warn(QStringLiteral("Zarn JammedFailure"), true);
}

void frmDiagnosticCheck::mScannerE_Jam()
{
    enableWindow();
    warn(QStringLiteral("A jam has occured, please check."), true);
}

void frmDiagnosticCheck::mScannerE_PRINTERFAIL(int)
{
    // Printer and stamp reports, here and in the next two handlers, are only logged; they leave
    // the window's enabled state as it is.
    warn(QStringLiteral("Dot Matrix Printer Failed, please check."), true);
}

void frmDiagnosticCheck::mScannerE_PRINTERWARN(int)
{
    warn(QStringLiteral("Dot Matrix Printer have some problem, please check."), true);
}

void frmDiagnosticCheck::mScannerE_STAMPWARN(int)
{
    warn(QStringLiteral("Stamp drum have some problem, please check."), true);
}

void frmDiagnosticCheck::mScannerE_EndOfProcessing()
{
    enableWindow();
}

void frmDiagnosticCheck::mScannerE_MACHOK(int)
{
    // The one place where the flag becomes true, and with it the condition for TestScanner to open
    // the gate.
    blnScannerReady = true;
}

// ---------------------------------------------------------------- image

bool frmDiagnosticCheck::imageShown() const
{
    // A label without a picture returns a null pixmap, so after clearImage the answer is false.
    return !imgCheqImg->pixmap().isNull();
}

void frmDiagnosticCheck::clearImage()
{
    imgCheqImg->clear();
}

void frmDiagnosticCheck::showImage(const QString &file)
{
    // QPixmap does not throw for a file that is absent or damaged; it comes out null, which the
    // next check turns into a warning.
    const QPixmap picture(file);
    if (picture.isNull()) {
        diagnosticLog().Warn(QStringLiteral("Diagnostic image not readable: ") + file);
        return;
    }
    // Fits the picture into the label without distorting it. In a label of 320 by 140, a picture
    // of 1600 by 800 is limited by its height: the factor is 0.175 and the result 280 by 140.
    imgCheqImg->setPixmap(picture.scaled(imgCheqImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmDiagnosticCheck::StartImageWait(int interval)
{
    // The interval is in milliseconds. Starting a timer that is already running begins its count
    // anew.
    tmrWaiting->setInterval(interval);
    tmrWaiting->start();
    diagnosticLog().Info(QStringLiteral("Start timeout waiting for image....."));
}

void frmDiagnosticCheck::StopImageWait()
{
    // Stopping a timer that is not running has no effect, so the image handlers call this without
    // asking. mScannerE_ScanFailed calls it too, so the log line marks the end of the wait and not
    // a picture on the screen.
    tmrWaiting->stop();
    diagnosticLog().Info(QStringLiteral("Stop timeout waiting image ready, image is arrived!!"));
}

void frmDiagnosticCheck::tmrWaiting_Timer()
{
    // A QTimer repeats unless told otherwise; stopping it here makes each wait report once. The
    // handler writes to the log and leaves the scanner as it is.
    tmrWaiting->stop();
    diagnosticLog().Info(QStringLiteral("End count for timeout waiting image ready....."));
    diagnosticLog().Warn(QStringLiteral("No image ready arrived..... Try to recover resetting DSP."));
}
