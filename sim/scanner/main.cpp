// scanner-sim: the cheque scanner simulator for the demo.
//
//   scanner-sim --scenario FILE [--port N] [--listen ADDRESS] [--serial LINK]
//
// Listens on ADDRESS:N (default 127.0.0.1, port 9023) for the kiosk's
// scanner link, or, with --serial, makes a pseudo-terminal and a symbolic
// link LINK to it for the kiosk's serial port. The scenario (JSON) says
// which cheques are fed and which faults happen; see ScannerScenario.h.
#include "sim/scanner/ScannerSimulator.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // The images land in the kiosk's site, which is readable by the kiosk's
    // user only, as the imaging control inside the kiosk would write them.
    ::umask(S_IRWXG | S_IRWXO);
    // Images are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("scanner-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cheque scanner simulator"));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("port"), QStringLiteral("TCP port (default 9023)."), QStringLiteral("port"),
                       QStringLiteral("9023") });
    parser.addOption({ QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                       QStringLiteral("address"), QStringLiteral("127.0.0.1") });
    parser.addOption({ QStringLiteral("serial"), QStringLiteral("Serve a pseudo-terminal linked at this path."),
                       QStringLiteral("link") });
    parser.process(app);

    QTextStream err(stderr);
    ScannerScenario scenario;
    if (parser.isSet(QStringLiteral("scenario"))) {
        QString error;
        scenario = ScannerScenario::fromFile(parser.value(QStringLiteral("scenario")), &error);
        if (!error.isEmpty()) {
            err << "scanner-sim: " << error << Qt::endl;
            return 2;
        }
    }

    ScannerSimulator simulator;
    simulator.setScenario(scenario);
    if (parser.isSet(QStringLiteral("serial"))) {
        if (!simulator.openSerial()) {
            err << "scanner-sim: cannot open a pseudo-terminal" << Qt::endl;
            return 1;
        }
        if (!simulator.linkSerial(parser.value(QStringLiteral("serial")))) {
            err << "scanner-sim: cannot link " << parser.value(QStringLiteral("serial")) << Qt::endl;
            return 1;
        }
        err << "scanner-sim: serial line " << simulator.serialPath() << Qt::endl;
    } else {
        const QHostAddress address(parser.value(QStringLiteral("listen")));
        const quint16 port = quint16(parser.value(QStringLiteral("port")).toUInt());
        if (!simulator.listen(address, port)) {
            err << "scanner-sim: cannot listen on " << address.toString() << ":" << port << Qt::endl;
            return 1;
        }
        err << "scanner-sim: listening on " << address.toString() << ":" << simulator.port() << Qt::endl;
    }
    // A scanner reports its status once its interface is up: the kiosk waits
    // for that first report before it serves customers. The interface is up
    // when the kiosk first speaks to it, or half a second after the kiosk
    // connected for a kiosk that says nothing.
    bool firstStatusOwed = false;
    QTimer firstStatus;
    firstStatus.setSingleShot(true);
    firstStatus.setInterval(500);
    const auto sendFirstStatus = [&simulator, &firstStatus, &firstStatusOwed] {
        firstStatus.stop();
        if (!firstStatusOwed)
            return;
        firstStatusOwed = false;
        simulator.sendIdleStatus();
    };
    QObject::connect(&firstStatus, &QTimer::timeout, &app, sendFirstStatus);
    QObject::connect(&simulator, &ScannerSimulator::clientConnected, &app, [&firstStatus, &firstStatusOwed] {
        firstStatusOwed = true;
        firstStatus.start();
    });
    QObject::connect(&simulator, &ScannerSimulator::commandReceived, &app,
                     [&err, &sendFirstStatus](const QString &verb) {
                         err << "scanner-sim: " << verb << Qt::endl;
                         sendFirstStatus();
                     });
    QObject::connect(&simulator, &ScannerSimulator::batchEnded, &app, [&err](int documents, qint64 kioskTurnsNs) {
        err << "scanner-sim: batch of " << documents << " documents, the kiosk's turns "
            << QString::number(double(kioskTurnsNs) / 1e6, 'f', 2) << " ms" << Qt::endl;
    });
    return app.exec();
}
