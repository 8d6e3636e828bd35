/*
 * Runs one simulated host as a command line program. It blocks the stop signals, reads the options
 * and the scenario, has makeServer build the server, starts it and then sleeps until a signal
 * comes. Wrong options return 2, an unreadable scenario or a failed start returns 1, and a stop by
 * signal returns 0.
 */
#include "sim/hosts/HostSimProgram.h"

#include "sim/hosts/HostSimServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {
int usage(const char *programName)
{
    std::fprintf(stderr, "usage: %s [--port N] [--certs DIR | --home SITE] [--scenario FILE]\n", programName);
    return 2;
}
} // namespace

int runHostSimProgram(int argc, char **argv, const char *programName, const char *scenarioKey,
                      quint16 defaultPort,
                      const std::function<std::unique_ptr<HostSimServer>(const QJsonObject &)> &makeServer)
{
    // The server threads inherit this mask, so only sigwait sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This has to come before the server starts its threads: a thread created earlier would keep
    // the signals unblocked, and their default action would end the process without stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int port = defaultPort;
    QString certFolder = QDir(qEnvironmentVariable("ZARN_HOME", QDir::currentPath())).filePath(QStringLiteral("Certs"));
    QString scenarioPath;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An option given last, without its value, falls through to the usage message.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--port") && hasValue) {
            bool ok = false;
            port = args.at(++i).toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return usage(programName);
        } else if (arg == QLatin1String("--certs") && hasValue) {
            // This and --home set the same folder, so the later one on the command line wins.
            certFolder = args.at(++i);
        } else if (arg == QLatin1String("--home") && hasValue) {
            certFolder = QDir(args.at(++i)).filePath(QStringLiteral("Certs"));
        } else if (arg == QLatin1String("--scenario") && hasValue) {
            scenarioPath = args.at(++i);
        } else {
            return usage(programName);
        }
    }

    QJsonObject scenario;
    if (!scenarioPath.isEmpty()) {
        QFile file(scenarioPath);
        QJsonParseError parseError;
        const QJsonDocument document = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll(), &parseError)
            : QJsonDocument();
        // One message covers a file that does not open, broken JSON and a document whose top level
        // is an array.
        if (!document.isObject()) {
            std::fprintf(stderr, "%s: cannot read the scenario %s\n", programName, qPrintable(scenarioPath));
            return 1;
        }
        // A scenario without this key yields an empty object, the same as running without a
        // scenario file.
        scenario = document.object().value(QLatin1String(scenarioKey)).toObject();
    }

    std::unique_ptr<HostSimServer> server = makeServer(scenario);
    QString error;
    if (!server->start(certFolder, static_cast<quint16>(port), &error)) {
        std::fprintf(stderr, "%s: %s\n", programName, qPrintable(error));
        return 1;
    }
    std::printf("%s listening on https://127.0.0.1:%u\n", programName, unsigned(server->port()));
    // Output to a pipe is buffered, and the program blocks next: without the flush, a reader
    // waiting for the address would not get it.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server->stop();
    return 0;
}
