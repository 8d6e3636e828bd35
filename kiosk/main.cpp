#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/ScriptedPeople.h"
#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/BatchLeftovers.h"
#include "kiosk/widgets/WidgetPrompter.h"
#include "platform/ClassRegistry.h"
#include "platform/SiteFolder.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace {

WidgetPrompter widgetPrompter;

// The demo (scripts/demo) puts a scripted customer in front of the customer
// screen: ZARN_CUSTOMER_SCENARIO names its scenario. In a window the real
// screens stay on show behind it. The end-to-end tests put a scripted
// supervisor at the supervisor windows: ZARN_SUPERVISOR_SCENARIO names what it
// presses. Both come from a plug-in, loaded only when a scenario is named,
// which also brings the power cuts those tests ask for.
void placeScriptedPeople(frmMain &window)
{
    const bool customerWanted = !qEnvironmentVariableIsEmpty("ZARN_CUSTOMER_SCENARIO");
    const bool supervisorWanted = !qEnvironmentVariableIsEmpty("ZARN_SUPERVISOR_SCENARIO");
    if (!customerWanted && !supervisorWanted)
        return;
    QString loadError;
    const std::unique_ptr<ScriptedPeople> people(
        ClassRegistry::createAs<ScriptedPeople>(QString::fromLatin1(ScriptedPeople::ClassId), &loadError));
    if (people)
        people->powerCutFromEnvironment();
    if (customerWanted) {
        QString error = loadError;
        CustomerMovie *customer = nullptr;
        if (people) {
            CustomerMovie *shown = QGuiApplication::platformName() != QLatin1String("offscreen") ? new QmlMovie : nullptr;
            customer = people->customerFromEnvironment(shown, &error);
        }
        if (customer) {
            window.customerScreen().customerWindow().setMovie(customer);
            frmLogger::instance().Info(QStringLiteral("A scripted customer stands at the customer screen"));
        } else if (!error.isEmpty()) {
            frmLogger::instance().Error(QStringLiteral("Scripted customer not used: ") + error);
        }
    }
    if (supervisorWanted) {
        QString error = loadError;
        if (people && people->supervisorFromEnvironment(qApp, &error))
            frmLogger::instance().Info(QStringLiteral("A scripted supervisor stands at the supervisor windows"));
        else if (!error.isEmpty())
            frmLogger::instance().Error(QStringLiteral("Scripted supervisor not used: ") + error);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    keepNewFilesToOwner();
    QApplication app(argc, argv);
    Prompter::setInstance(&widgetPrompter);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));
    // The host links read their certificates from the site's certificate folder.
    if (qEnvironmentVariableIsEmpty("ZARN_CERT_DIR"))
        qputenv("ZARN_CERT_DIR", QFile::encodeName(siteFolderFromArguments(app.arguments()) + QStringLiteral("Certs")));

    QPointer<frmMain> window;
    bool stopRequested = false;
    endOnStopSignals([&window, &stopRequested] {
        stopRequested = true;
        if (window)
            window->EndOnRequest();
        else
            QCoreApplication::exit(0);
    });
    // The site as start-up reads it, given to the main window and through it
    // to the engine and the customer's windows.
    SiteContext site { gSettings, SP, KioskStatus::instance(), {} };
    // The card host hears the state of whichever receipt printer is in use.
    site.status.readPrinterStateFrom([] { return ReceiptPrinters::instance().hostState(); });
    StartupHooks hooks;
    hooks.initPrinterChoice = [] { frmPrinterConfig::init(); };
    hooks.showMainWindow = [&window, &app, &site] {
        // Before the engine builds again the batches a kill left unqueued.
        BatchLeftovers::tidy(gSettings.TempReconPath, gSettings.JoxReadyPath);
        window = new frmMain(site);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        placeScriptedPeople(*window);
        window->Form_Load(app.arguments());
    };
    // The customer's windows go before the application object does.
    const auto releaseWindows = qScopeGuard([&window] {
        if (window)
            window->customerScreen().releaseWindows();
    });
    if (!Main(app.arguments(), hooks))
        return 1;
    // A stop during the start-up has ended the program already.
    if (stopRequested)
        return 0;
    return app.exec();
}
