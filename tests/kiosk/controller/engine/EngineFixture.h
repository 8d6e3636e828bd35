#pragma once

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"

#include "tests/kiosk/controller/ControllerFixture.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "platform/Clock.h"
#include "platform/RegistrySettings.h"
#include "sim/scanner/ScannerSimulator.h"

#include <QFile>
#include <QTcpServer>

// The engine with its own work running, save the transaction procedures
// that other files carry; the cut-off hook can be made to fail.
class EngineMain : public RecordingMain
{
public:
    explicit EngineMain(const EnginePorts &ports) : RecordingMain(ports) { enterOnly.clear(); }
    bool cutOffHandled = true;
    bool KelvCutoffHandling() override { return cutOffHandled; }

    using CustomerEngine::initTrans;
};

// A started site at a fixed time, an engine whose work runs for real and a
// scripted customer on a recording screen; the operator chose to start off
// line, the uploader is a program that ends at once, and nothing is sent to
// a host.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        TimerSeconds = SystemTimerSeconds {};
        gFlags.HostOnline = false;
        ReceiptPrinters::instance().choose(frmPrinterConfig::SerialPrinter);
        gFlags.blnPassCutOff = false;
        gFlags.AdsAvailable = false;
        blnAllBinFull = false;
        blnRetBinFull = false;
        gSettings.CutOffHour = 17;
        gSettings.CutOffMinute = 0;
        host.online = false;
        main = std::make_unique<EngineMain>(devices.with(agentPort, screen, host));
        customer = new ScriptedCustomer(scenario);
        screen.setMovie(customer);
    }
    void TearDown() override
    {
        if (main)
            main->StopEngine();
        main.reset();
        JoxUploadControl::setUploaderProgram(QString());
        Clock::setInstance(nullptr);
    }

    // Where the scanner link goes: the simulator, or a port nobody listens on.
    void scannerAt(quint16 port)
    {
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                      QStringLiteral("127.0.0.1:%1").arg(port));
    }
    // A scanner that answers the kiosk and reports itself idle after each of
    // its commands, the first of which comes while the bring-up waits.
    void reportingScanner()
    {
        if (scanner.port() == 0) {
            ASSERT_TRUE(scanner.listen());
            QObject::connect(&scanner, &ScannerSimulator::commandReceived, &scanner,
                             [this] { scanner.sendStatus(ScannerSimulator::IdleStatus); });
        }
        scannerAt(scanner.port());
    }
    void absentScanner()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        scannerAt(port);
    }

    // The exceptions recorded, oldest first: severity and code ("H 2136").
    QStringList exceptions()
    {
        QStringList found;
        Recordset rs = GetRst(*gSettings.DBConn,
                              QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"));
        for (; rs.hasRows() && !rs.EOF_(); rs.MoveNext())
            found << rs[0].toString() + QLatin1Char(' ') + rs[1].toString();
        return found;
    }
    void execute(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(gSettings.DBConn->execute(sql, params, QStringLiteral("test")));
    }
    // Runs the pending countdown out.
    void runCountdown()
    {
        for (int i = 0; i < 1000 && main->Timer1->isActive(); ++i)
            main->Timer1_Timer();
    }
    bool logged(const QString &text) const
    {
        for (const QString &line : logLines)
            if (line.contains(text))
                return true;
        return false;
    }
    // Everything in the journal part that is open now.
    static QString journalText()
    {
        QFile file(CurrentJournalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void watchLog()
    {
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &logWatcher,
                         [this](const QString &line) { logLines << line; });
    }

    FakeClock clock { QDateTime(QDate(2025, 1, 6), QTime(10, 0, 0)) }; // a Monday
    TempSite site;
    CustomerScenario scenario;
    ScannerSimulator scanner;
    frmAgent agent;
    HostAgentAdapter agentPort { agent };
    KioskDevicePorts devices;
    RecordingScreen screen;
    RecordingHost host;
    std::unique_ptr<EngineMain> main;
    ScriptedCustomer *customer = nullptr;
    QObject logWatcher;
    QStringList logLines;
};
