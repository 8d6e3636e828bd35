// cardreader-sim: a simulated card reader on a pseudo-terminal.
//
//   cardreader-sim [--scenario FILE] [--link PATH] [--site DIR --com N]
//
// Prints the device to open, plays the scenario (see CardReaderScenario.h)
// and keeps answering the kiosk until it is stopped or the scenario quits.
// --link makes PATH a symbolic link to the device; --site with --com points
// the site's COM port N at the device.

#include "platform/ComPorts.h"
#include "platform/SiteFolder.h"
#include "platform/RegistrySettings.h"
#include "sim/cardreader/CardReaderScenarioRunner.h"
#include "sim/cardreader/CardReaderSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace {
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}
} // namespace

int main(int argc, char **argv)
{
    // What it writes into the kiosk's site (the port it took) is for the
    // kiosk's user only, as everything there.
    keepNewFilesToOwner();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cardreader-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated card reader on a pseudo-terminal"));
    parser.addHelpOption();
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QStringLiteral("Scenario file to play."),
                                            QStringLiteral("file"));
    const QCommandLineOption linkOption(QStringLiteral("link"), QStringLiteral("Symbolic link to the device."),
                                        QStringLiteral("path"));
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("Kiosk site folder."),
                                        QStringLiteral("dir"));
    const QCommandLineOption comOption(QStringLiteral("com"), QStringLiteral("COM port number in the site."),
                                       QStringLiteral("n"));
    parser.addOptions({ scenarioOption, linkOption, siteOption, comOption });
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);

    QList<CardReaderScenarioStep> steps;
    if (parser.isSet(scenarioOption)) {
        QString error;
        if (!CardReaderScenario::load(parser.value(scenarioOption), &steps, &error)) {
            err << "cardreader-sim: " << error << Qt::endl;
            return 2;
        }
    }

    CardReaderSim reader;
    if (!reader.open()) {
        err << "cardreader-sim: " << reader.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(linkOption) && !reader.terminal().createLink(parser.value(linkOption))) {
        err << "cardreader-sim: " << reader.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(siteOption) != parser.isSet(comOption)) {
        err << "cardreader-sim: --site and --com go together" << Qt::endl;
        return 2;
    }
    if (parser.isSet(siteOption)) {
        bool ok = false;
        const int com = parser.value(comOption).toInt(&ok);
        if (!ok || com < 1) {
            err << "cardreader-sim: --com takes a port number from 1" << Qt::endl;
            return 2;
        }
        RegistrySettings::setRoot(QDir(parser.value(siteOption)).filePath(QStringLiteral("config")));
        ComPorts::setDevice(com, reader.devicePath());
    }
    out << "cardreader-sim: reader on " << reader.devicePath() << Qt::endl;

    CardReaderScenarioRunner runner(reader, steps);
    QObject::connect(&runner, &CardReaderScenarioRunner::progress,
                     [&out](const QString &text) { out << "cardreader-sim: " << text << Qt::endl; });
    QObject::connect(&runner, &CardReaderScenarioRunner::quitRequested, &app, &QCoreApplication::quit);
    runner.start();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
        if (stopRequested)
            QCoreApplication::quit();
    });
    stopWatch.start(200);

    return app.exec();
}
