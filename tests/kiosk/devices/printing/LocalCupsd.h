#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS server of the test's own: cupsd in the foreground with its
// configuration, spool and socket in a temporary folder, no authentication,
// and queues that print into /dev/null. libcups of this process talks to it
// for the object's lifetime.
class LocalCupsd
{
public:
    LocalCupsd();
    ~LocalCupsd();

    // False (with the reason) when cupsd is not installed or does not start.
    bool start(QString *reason);
    // Adds a raw queue that prints into the device: /dev/null unless another
    // is named; "capture:/path" appends each job's bytes to the file, "fail:"
    // is a printer whose backend fails every job. The error policy says what
    // the server does with a failed job ("stop-printer", "abort-job"...);
    // empty: the server's default.
    bool addPrinter(const QString &name,
        const QString &deviceUri = QStringLiteral("file:///dev/null"),
        const QString &errorPolicy = QString());
    // Stops or starts the queue (what cupsdisable and cupsenable do), makes
    // it refuse or take new jobs (cupsreject, cupsaccept).
    bool setEnabled(const QString &name, bool enabled);
    bool setAccepting(const QString &name, bool accepting);
    // The jobs of the queue not yet finished (pending, held, processing or
    // stopped); -1 when the server cannot be asked.
    int unfinishedJobs(const QString &name);
    // Ends the server, as a crash or a stopped service does.
    void stop();
    // A file in the server's own folder, for a queue to print into.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Submits a small raw job; the job id, or 0.
    int submitJob(const QString &printer);

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};
