// zarn-screens OUTDIR [SCREENDIR]
// Writes a PNG of every frame label of the customer screens in both
// languages, drawn offscreen, so the screens can be looked at and compared.
// Without SCREENDIR the screens that ship with the program are drawn.

#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/frmBScreen.h"
#include "platform/WaitUntil.h"
#include "tools/site/SiteBuilder.h"

#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        err << "usage: zarn-screens OUTDIR [SCREENDIR]\n";
        return 2;
    }
    const QString outDir = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
    QDir().mkpath(outDir);
    QTemporaryDir shipped;
    QString screenDir = args.size() > 2 ? args.at(2) : shipped.path();
    QString error;
    if (args.size() <= 2 && !SiteBuilder::installScreens(screenDir + QLatin1Char('/'), &error)) {
        err << error << "\n";
        return 1;
    }
    screenDir = QDir(screenDir).absolutePath() + QLatin1Char('/');

    // What a customer in the middle of a deposit would see in the fields.
    const QList<QPair<QString, QString>> sample = {
        { QStringLiteral("AccFieldvar"), QStringLiteral("123-456789-0") },
        { QStringLiteral("AccNameFieldvar"), QStringLiteral("SOMCHAI JAIDEE") },
        { QStringLiteral("DepAmtFieldvar"), QStringLiteral("12,345.50") },
        { QStringLiteral("RefNoFieldvar"), QStringLiteral("20240117") },
        { QStringLiteral("AdjAmtvar"), QStringLiteral("12000") },
        { QStringLiteral("ChqRcvFieldvar"), QStringLiteral("3") },
        { QStringLiteral("ChqRejFieldvar"), QStringLiteral("1") },
        { QStringLiteral("PANFieldvar"), QStringLiteral("123-456789-0") },
        { QStringLiteral("SAN1Fieldvar"), QStringLiteral("123-987654-3") },
        { QStringLiteral("SAN2Fieldvar"), QStringLiteral("") },
    };

    int written = 0;
    for (int lang : { 1, 2 }) {
        QWidget window;
        window.resize(1024, 768);
        QmlMovie movie(&window);
        movie.widget()->setGeometry(0, 0, 1024, 768);
        const QString file = screenDir + frmBScreen::movieFileName(lang);
        if (!movie.LoadMovie(file)) {
            err << "cannot load " << file << "\n";
            return 1;
        }
        window.show();
        for (const auto &[name, value] : sample)
            movie.SetVariable(name, value);
        const QString prefix = lang == 1 ? QStringLiteral("En_") : QStringLiteral("Ch_");
        for (const QString &label : frmBScreen::FrameLabels()) {
            movie.TGotoLabel(QStringLiteral("/"), label);
            // Lets the scene draw the new frame before it is grabbed.
            waitFor(50);
            const QString png = outDir + prefix + label + QStringLiteral(".png");
            if (!movie.widget()->grab().save(png)) {
                err << "cannot write " << png << "\n";
                return 1;
            }
            ++written;
        }
    }
    QTextStream(stdout) << written << " screens written to " << outDir << "\n";
    return 0;
}
