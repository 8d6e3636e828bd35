#include "kiosk/controller/frmMain.h"

#include "kiosk/controller/LogView.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/controller/frmLoggerDialog.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

namespace {
frmMain *g_mainWindow = nullptr;
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(caption());
    txtLog = new QPlainTextEdit(this);
    txtLog->setReadOnly(true);
    txtLog->setFont(QFont(QStringLiteral("Tahoma")));
    setCentralWidget(txtLog);
    m_logView = new LogView(txtLog, this);
    buildMenus();
    resize(800, 600);
    createTimers();
    m_ownAgent = std::make_unique<frmAgent>();
    mAgent = m_ownAgent.get();
    subscribeEventSources();
    g_mainWindow = this;
}

frmMain::~frmMain()
{
    // The program-wide printers outlive the window: they must not keep its
    // print release.
    ReceiptPrinters::instance().setPrintRelease(nullptr);
    ReceiptPrinters::instance().disconnect(this);
    releaseScanner();
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

// Every timer of the window starts stopped; code starts it.
void frmMain::createTimers()
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    Timer2 = new QTimer(this);
    connect(Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
    tmrKeepAlive = new QTimer(this);
    connect(tmrKeepAlive, &QTimer::timeout, this, &frmMain::tmrKeepAlive_Timer);
    tmrCombine = new QTimer(this);
    connect(tmrCombine, &QTimer::timeout, this, &frmMain::tmrCombine_Timer);
    tmrAccInfoFile = new QTimer(this);
    tmrAccInfoFile->setInterval(60000);
    connect(tmrAccInfoFile, &QTimer::timeout, this, &frmMain::tmrAccInfoFile_Timer);
}

// The window hears the logger, the card reader, the receipt printer in use and
// the host agent from its load on; the scanner only while the engine has it up.
void frmMain::subscribeEventSources()
{
    connect(&frmLogger::instance(), &frmLogger::NotifyEvent, this, &frmMain::mLogger_NotifyEvent);

    frmCardReader &reader = frmCardReader::instance();
    const auto unlessHeld = [this](auto handler) {
        return [this, handler](const auto &...arguments) {
            if (!CardReaderHeld)
                (this->*handler)(arguments...);
        };
    };
    connect(&reader, &frmCardReader::CardInPosition, this, unlessHeld(&frmMain::mCardReader_CardInPosition));
    connect(&reader, &frmCardReader::CardTaken, this, unlessHeld(&frmMain::mCardReader_CardTaken));
    connect(&reader, &frmCardReader::CardCapture, this, unlessHeld(&frmMain::mCardReader_CardCapture));
    connect(&reader, &frmCardReader::CardFailure, this, unlessHeld(&frmMain::mCardReader_CardFailure));
    connect(&reader, &frmCardReader::CardJam, this, unlessHeld(&frmMain::mCardReader_CardJam));
    connect(&reader, &frmCardReader::CardJamIn, this, unlessHeld(&frmMain::mCardReader_CardJamIn));
    connect(&reader, &frmCardReader::CardJamOut, this, unlessHeld(&frmMain::mCardReader_CardJamOut));

    bindReceiptPrinter();

    setAgent(nullptr);
}

void frmMain::setAgent(frmAgent *agent)
{
    if (mAgent)
        mAgent->disconnect(this);
    mAgent = agent ? agent : m_ownAgent.get();
    connect(mAgent, &frmAgent::RADready, this, &frmMain::mAgent_RADready);
    connect(mAgent, &frmAgent::OEX2037, this, &frmMain::mAgent_OEX2037);
    connect(mAgent, &frmAgent::CQDready, this, &frmMain::mAgent_CQDReady);
    connect(mAgent, &frmAgent::CQCready, this, &frmMain::mAgent_CQCready);
    connect(mAgent, &frmAgent::CLTready, this, &frmMain::mAgent_CLTready);
    connect(mAgent, &frmAgent::Paramready, this, &frmMain::mAgent_Paramready);
    connect(mAgent, &frmAgent::ImageCD, this, &frmMain::mAgent_ImageCD);
    connect(mAgent, &frmAgent::UploaderEvt, this, &frmMain::mAgent_UploaderEvt);
    connect(mAgent, &frmAgent::LinkTest, this, &frmMain::mAgent_LinkTest);
}

frmMain *frmMain::instance()
{
    return g_mainWindow;
}

QString frmMain::caption()
{
    return ApplicationTitle + QStringLiteral(" - Version ") + QStringLiteral(ZARN_VERSION);
}

void frmMain::Form_Load(const QStringList &arguments)
{
    QDir::setCurrent(gSettings.AppPath);
    const QString commandLine = arguments.mid(1).join(QLatin1Char(' ')).toUpper();
    EngineIsRunning = false;
    // "/OFFLINE" is the operator's untick of Online, made before the start.
    if (commandLine.contains(QLatin1String("/OFFLINE")))
        mnuHostOnline->setChecked(false);
    if (commandLine.contains(QLatin1String("/RUN")))
        StartEngine();
    // After the start: "/NOSCREEN" concerns the later starts and restarts.
    if (commandLine.contains(QLatin1String("/NOSCREEN")))
        mnuShowScreen->setChecked(false);
}
