// zarn_test_adsloading SITE KEY DATETIME: the kiosk's start-up on the site,
// then the supervisor's advertisement loading with the key typed, on a
// clock standing at DATETIME (ISO) and with no CD drive, so that the package
// comes from the download folder. Every box goes to standard error as
// "title | text" with its default button taken. Exit code 0 once the
// loading window has closed; a kill ends it earlier. Test builds only.
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/maintenance/frmLoadMiv.h"
#include "platform/Clock.h"
#include "tests/support/FakeRemovableMedia.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZARN_TEST", "1");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    FakeClock clock(QDateTime::fromString(arguments.at(3), Qt::ISODate));
    Clock::setInstance(&clock);
    const FakeRemovableMedia noDrives;
    if (!Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), arguments.at(1) },
            StartupHooks {}))
        return 3;
    frmLoadMiv window;
    window.txtTransKey->setText(arguments.at(2));
    window.cmdOk_Click();
    Clock::setInstance(nullptr);
    return 0;
}
