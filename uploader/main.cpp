#include "kiosk/widgets/WidgetPrompter.h"
#include "platform/SiteFolder.h"
#include "uploader/frmUpload.h"
#include "uploader/modUpload.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

WidgetPrompter widgetPrompter;

// A stop signal (SIGTERM, SIGINT) is handed to the event loop through a
// socket pair; the loop then ends the program as the kiosk's stop request
// does, so that the lock is let go and the next start finds a clean end.
int stopSignalSockets[2] = { -1, -1 };

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalSockets[1], &byte, 1);
}

void endOnStopSignals(const std::function<void()> &end)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopSignalSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(stopSignalSockets[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier, end] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(stopSignalSockets[0], &byte, 1);
        notifier->setEnabled(false);
        end();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    keepNewFilesToOwner();
    QApplication app(argc, argv);
    Prompter::setInstance(&widgetPrompter);
    app.setApplicationName(frmUpload::ProgramTitle);
    const QStringList arguments = app.arguments();
    const QString site = siteFolderFromArguments(arguments);
    // The Jox link reads its certificates from the site's certificate folder.
    if (qEnvironmentVariableIsEmpty("ZARN_CERT_DIR"))
        qputenv("ZARN_CERT_DIR", QFile::encodeName(site + QStringLiteral("Certs")));

    frmUpload window(std::make_unique<modUpload>(site));
    // An upload under way ends first; the program ends once it is closed.
    QObject::connect(&window, &frmUpload::uploaderClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    endOnStopSignals([&window] { window.CloseUploader(); });
    if (!window.Form_Load(arguments))
        return 1;
    // The uploader works unseen behind the kiosk's customer screen: minimised,
    // and below the other windows where no window manager minimises it.
    window.showMinimized();
    window.lower();
    return app.exec();
}
