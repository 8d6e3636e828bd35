#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/SiteFolder.h"
#include "sim/customer/ScriptedCustomer.h"

#include <QApplication>
#include <QFile>

namespace {

// The demo (scripts/demo) puts a scripted customer in front of the customer
// screen: ZARN_CUSTOMER_SCENARIO names its scenario. In a window the real
// screens stay on show behind it.
void placeScriptedCustomer()
{
    QString error;
    ScriptedCustomer *customer = ScriptedCustomer::fromEnvironment(&error);
    if (!customer) {
        if (!error.isEmpty())
            frmLogger::instance().Error(QStringLiteral("Scripted customer not used: ") + error);
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        customer->setShownMovie(new QmlMovie);
    frmBScreen::instance().setMovie(customer);
    frmLogger::instance().Info(QStringLiteral("A scripted customer stands at the customer screen"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));
    // The host links read their certificates from the site's certificate folder.
    if (qEnvironmentVariableIsEmpty("ZARN_CERT_DIR"))
        qputenv("ZARN_CERT_DIR", QFile::encodeName(siteFolderFromArguments(app.arguments()) + QStringLiteral("Certs")));

    frmMain *window = nullptr;
    StartupHooks hooks;
    hooks.initPrinterChoice = [] { frmPrinterConfig::init(); };
    hooks.showMainWindow = [&window, &app] {
        window = new frmMain;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        placeScriptedCustomer();
        window->Form_Load(app.arguments());
    };
    if (!Main(app.arguments(), hooks))
        return 1;
    return app.exec();
}
