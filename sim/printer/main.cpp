// printer-sim: the serial receipt printer on a pseudo-terminal, for the demo.
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/SiteFolder.h"
#include "sim/printer/PrinterSimulator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // What it writes into the kiosk's site (the port it took, the receipts)
    // is for the kiosk's user only, as everything there.
    keepNewFilesToOwner();
    // Drawing text needs a QGuiApplication but no display. The platform is chosen when the
    // application object is built, so this has to come before it; a value the user has set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial receipt printer simulator"));
    parser.addHelpOption();
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QStringLiteral("Scenario JSON file."),
                                            QStringLiteral("file"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the receipt pictures."),
                                       QStringLiteral("dir"), QStringLiteral("receipts"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Symbolic link to create to the serial device."),
                                        QStringLiteral("path"));
    const QCommandLineOption siteOption(QStringLiteral("site"),
                                        QStringLiteral("Kiosk site whose COM port map gets the device."),
                                        QStringLiteral("dir"));
    const QCommandLineOption comOption(QStringLiteral("com"), QStringLiteral("COM port number for --site."),
                                       QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({ scenarioOption, outOption, linkOption, siteOption, comOption });
    // Ends the program by itself on --help or an unknown option.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    PrinterScenario scenario;
    if (parser.isSet(scenarioOption)) {
        QString error;
        scenario = PrinterScenario::fromFile(parser.value(scenarioOption), &error);
        // fromFile() returns a usable default scenario on failure too, so the text is the one sign
        // that something went wrong.
        if (!error.isEmpty()) {
            err << "printer-sim: " << error << Qt::endl;
            // 2 stands for a bad scenario, 1 for a device or link that could not be made.
            return 2;
        }
    }

    PrinterSimulator printer(scenario, parser.value(outOption));
    // The link and the COM port map both need the device path, so the terminal is opened before
    // them.
    if (!printer.open()) {
        err << "printer-sim: " << printer.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(linkOption) && !printer.createLink(parser.value(linkOption))) {
        err << "printer-sim: cannot create link " << parser.value(linkOption) << Qt::endl;
        return 1;
    }
    // Receipts are reported from the event loop, so capturing the local stream by reference holds
    // until exec() returns.
    QObject::connect(&printer, &PrinterSimulator::receiptWritten, &app,
                     [&out](const QString &png) { out << "receipt " << png << Qt::endl; });

    if (parser.isSet(siteOption)) {
        // The settings root has to point into the site before the port is entered, so that the
        // entry lands in that site's configuration.
        RegistrySettings::setRoot(QDir(parser.value(siteOption)).filePath(QStringLiteral("config")));
        ComPorts::setDevice(parser.value(comOption).toInt(), printer.slavePath());
    }
    // Printed last and flushed: KioskRig::startPrinter() waits for this line and takes it that the
    // link and the port map are done.
    out << "device " << printer.slavePath() << Qt::endl;
    return app.exec();
}
