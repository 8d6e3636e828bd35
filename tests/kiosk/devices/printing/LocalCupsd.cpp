/*
 * Runs a private cupsd from a temporary folder and points this process's libcups at it. start()
 * writes two backend scripts and two configuration files, launches the daemon and polls its socket
 * until a connection succeeds. The queue and job calls then use the default libcups connection, so
 * they reach the server start() named and belong after it has returned true. stop() ends only the
 * process; the server name stays set until the destructor clears it.
 */
#include "tests/kiosk/devices/printing/LocalCupsd.h"

#include "platform/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cups/cups.h>

namespace {

// Replaces what the file held before. The file is closed and flushed on return, so a caller can
// set permissions on it or let cupsd read it straight away.
bool writeText(const QString &name, const QString &text)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return true;
}

} // namespace

LocalCupsd::LocalCupsd() = default;

LocalCupsd::~LocalCupsd()
{
    // The process has to end before the members go: m_dir is declared first and so destroyed last,
    // which removes the folder only after cupsd has stopped using it.
    stop();
    // Null drops the private socket, so later libcups calls in this process go back to the usual
    // choice of server.
    cupsSetServer(nullptr);
}

void LocalCupsd::stop()
{
    // A server that never started or was already stopped is skipped, so the destructor may follow
    // an explicit stop().
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        // After a kill this collects the process; after a normal end it returns at once. Stopping
        // therefore takes ten seconds at worst.
        m_cupsd.waitForFinished(5000);
    }
}

bool LocalCupsd::start(QString *reason)
{
    // Only these two folders are searched, not PATH, which often lacks the sbin folders for an
    // ordinary user.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                         { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin") });
    if (cupsd.isEmpty()) {
        *reason = QStringLiteral("cupsd is not installed");
        return false;
    }
    const QString root = m_dir.path();
    // mkpath also creates parents, so "bin/backend" provides the "bin" folder that the daemon link
    // below is placed in.
    for (const char *folder : { "state", "cache", "spool", "tmp", "log", "bin/backend" })
        QDir(root).mkpath(QString::fromLatin1(folder));
    // The server's programs: the system's, and a "capture" backend of the
    // test's own that appends each job's bytes to the file its device URI
    // names. cupsd runs a backend that only its owner may run as that owner.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    const QString capture = root + QStringLiteral("/bin/backend/capture");
    // Called without arguments, a backend lists its devices, hence the early exit. For a job the
    // sixth argument names the data file; without it the data comes on standard input. The URI
    // capture:/tmp/a.txt loses its prefix and leaves /tmp/a.txt as the output.
    if (!writeText(capture, QStringLiteral("#!/bin/sh\n"
                                           "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
                                           "out=\"${DEVICE_URI#capture:}\"\n"
                                           "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"))
        || !QFile::setPermissions(capture, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *reason = QStringLiteral("cannot write the capture backend");
        return false;
    }
    const QString fail = root + QStringLiteral("/bin/backend/fail");
    // Input is drained first so that whoever feeds the job does not hit a closed pipe; the exit
    // status 1 is what makes cupsd apply the queue's error policy.
    if (!writeText(fail,
            QStringLiteral("#!/bin/sh\n"
                           "[ $# -eq 0 ] && { echo 'direct fail \"Unknown\" \"Fail\"'; exit 0; }\n"
                           "[ -z \"$6\" ] && cat > /dev/null\n"
                           "echo 'ERROR: the printer does not answer' >&2\n"
                           "exit 1\n"))
        || !QFile::setPermissions(fail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *reason = QStringLiteral("cannot write the failing backend");
        return false;
    }
    const QString socket = root + QStringLiteral("/cups.sock");
    // Listening on a path gives a domain socket and takes no TCP port, so a system cupsd can run
    // alongside. The policy asks for no authentication, which lets administer() work without a
    // password.
    const QString config = QStringLiteral("Listen %1\n"
                                          "LogLevel warn\n"
                                          "WebInterface No\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                          "DefaultPolicy default\n")
                               .arg(socket);
    // FileDevice permits file: device URIs, which addPrinter() uses by default. The single
    // arg(root) fills every %1, keeping state, spool and logs inside the temporary folder.
    const QString files = QStringLiteral("FileDevice Yes\n"
                                         "ServerRoot %1\n"
                                         "ServerBin %1/bin\n"
                                         "StateDir %1/state\n"
                                         "CacheDir %1/cache\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/tmp\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n")
                              .arg(root);
    if (!writeText(root + QStringLiteral("/cupsd.conf"), config)
        || !writeText(root + QStringLiteral("/cups-files.conf"), files)) {
        *reason = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Error output is merged in so that the readAll() below can put it into the failure reason.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground; if it detached, QProcess would see its child end and
    // stop() would have nothing to terminate.
    m_cupsd.start(cupsd, { QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf") });
    if (!m_cupsd.waitForStarted(5000)) {
        *reason = QStringLiteral("cupsd does not start");
        return false;
    }
    const QByteArray server = socket.toUtf8();
    cupsSetServer(server.constData());
    const bool answering = waitUntil(
        [&] {
            if (m_cupsd.state() == QProcess::NotRunning || !QFile::exists(socket))
                return false;
            // A host that begins with a slash is taken as a socket path, so port 0 plays no part.
            // Each attempt gives up after 500 ms.
            http_t *http = httpConnect2(server.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr);
            httpClose(http);
            return http != nullptr;
        },
        10000);
    if (!answering) {
        *reason = QStringLiteral("cupsd does not answer: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        return false;
    }
    return true;
}

namespace {

// A request to the queue, with its URI and the user.
ipp_t *queueRequest(ipp_op_t operation, const QString &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.toUtf8().constData());
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// Takes over the request, which cupsDoRequest frees. The reply may be null, which ippDelete
// accepts; the outcome is read from cupsLastError, where the success codes run from 0 to
// IPP_STATUS_OK_CONFLICTING.
bool administer(ipp_t *request)
{
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

} // namespace

bool LocalCupsd::addPrinter(
    const QString &name, const QString &deviceUri, const QString &errorPolicy)
{
    // The same operation creates a queue or modifies an existing one, so adding a name twice
    // changes its settings.
    ipp_t *request = queueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.toUtf8().constData());
    // A new queue would otherwise start out stopped and refusing jobs; this and the idle state
    // make it usable at once.
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    if (!errorPolicy.isEmpty())
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr,
            errorPolicy.toUtf8().constData());
    return administer(request);
}

bool LocalCupsd::setEnabled(const QString &name, bool enabled)
{
    return administer(queueRequest(enabled ? IPP_OP_RESUME_PRINTER : IPP_OP_PAUSE_PRINTER, name));
}

bool LocalCupsd::setAccepting(const QString &name, bool accepting)
{
    return administer(
        queueRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS, name));
}

int LocalCupsd::unfinishedJobs(const QString &name)
{
    cups_job_t *jobs = nullptr;
    // The 0 asks for every user's jobs, not just this user's. On failure the count is -1 and jobs
    // stays null, which cupsFreeJobs ignores.
    const int count = cupsGetJobs2(
        CUPS_HTTP_DEFAULT, &jobs, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    return count;
}

int LocalCupsd::submitJob(const QString &printer)
{
    const QString file = m_dir.filePath(QStringLiteral("job.txt"));
    writeText(file, QStringLiteral("receipt\n"));
    cups_option_t *options = nullptr;
    // Raw jobs skip the filters; the server's bin folder holds only the daemon link and the
    // backends.
    const int count = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsPrintFile(printer.toUtf8().constData(), file.toUtf8().constData(), "receipt", count, options);
    cupsFreeOptions(count, options);
    return job;
}
