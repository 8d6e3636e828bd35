#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/foundation/ProgramStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));

    frmMain *window = nullptr;
    StartupHooks hooks;
    hooks.initPrinterChoice = [] { frmPrinterConfig::init(); };
    hooks.showMainWindow = [&window, &app] {
        window = new frmMain;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->Form_Load(app.arguments());
    };
    if (!Main(app.arguments(), hooks))
        return 1;
    return app.exec();
}
