#include "kiosk/widgets/WidgetPrompter.h"
#include "platform/SiteFolder.h"
#include "platform/StopSignals.h"
#include "uploader/frmUpload.h"
#include "uploader/modUpload.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace {

WidgetPrompter widgetPrompter;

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
