#include "kiosk/controller/frmMain.h"

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/frmLoggerDialog.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

namespace {
// The log view keeps the newest lines only; the log file keeps them all.
constexpr int LogViewLines = 2000;
frmMain *g_mainWindow = nullptr;
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(caption());
    txtLog = new QPlainTextEdit(this);
    txtLog->setReadOnly(true);
    txtLog->setMaximumBlockCount(LogViewLines);
    setCentralWidget(txtLog);
    buildMenus();
    resize(800, 600);
    connect(&frmLogger::instance(), &frmLogger::NotifyEvent, this, &frmMain::mLogger_NotifyEvent);
    // Every timer of the window starts stopped; code starts it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    g_mainWindow = this;
}

frmMain::~frmMain()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

frmMain *frmMain::instance()
{
    return g_mainWindow;
}

QString frmMain::caption()
{
    return ApplicationTitle + QStringLiteral(" - Version ") + QStringLiteral(ZARN_VERSION);
}

void frmMain::buildMenus()
{
    QMenu *run = menuBar()->addMenu(QStringLiteral("&Run"));
    QAction *start = run->addAction(QStringLiteral("&Start"));
    connect(start, &QAction::triggered, this, &frmMain::StartEngine);
    mnuShowScreen = run->addAction(QStringLiteral("Show &screen"));
    mnuShowScreen->setCheckable(true);
    mnuShowScreen->setChecked(true);
    QAction *exit = run->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    connect(setup->addAction(QStringLiteral("&Logging..")), &QAction::triggered, this, [this] {
        auto *dialog = new frmLoggerDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
    connect(setup->addAction(QStringLiteral("&Printer..")), &QAction::triggered, this, [this] {
        auto *dialog = new frmPrinterConfig(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
}

void frmMain::Form_Load(const QStringList &arguments)
{
    QDir::setCurrent(gSettings.AppPath);
    const QString commandLine = arguments.mid(1).join(QLatin1Char(' ')).toUpper();
    if (commandLine.contains(QLatin1String("/RUN"))) {
        StartEngine();
        if (commandLine.contains(QLatin1String("/NOSCREEN")))
            mnuShowScreen->setChecked(false);
    }
}

void frmMain::StartEngine()
{
    frmLogger::instance().init();
    m_engineRunning = true;
}

void frmMain::mLogger_NotifyEvent(const QString &Message)
{
    txtLog->appendPlainText(Message);
}
