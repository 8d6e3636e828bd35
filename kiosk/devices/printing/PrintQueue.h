#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One paper of a printer driver's list: the number the printer object is given
// to choose it, its name, and its size in tenths of a millimetre.
struct PaperInfo
{
    int number = 0;
    QString name;
    int widthTenthMm = 0;
    int lengthTenthMm = 0;
};

// The operating system's print queues as the USB receipt printer uses them.
// Production talks to CUPS; tests use a fake.
class PrintQueue
{
public:
    enum class Command { Pause, Resume, Purge };
    enum class Outcome { Done, NotOpened, Refused };
    // Where a job stands in the print system. Only Completed is a print on
    // paper: Cancelled and Aborted never print, and Held and Stopped wait
    // for someone to release them.
    enum class JobState { Pending, Held, Processing, Stopped, Cancelled, Aborted, Completed };
    // A document handed to a queue: the job it became, or (job 0) why the
    // queue did not take it.
    struct Submission
    {
        int job = 0;
        QString refusal;
    };

    virtual ~PrintQueue() = default;

    // Names of the installed printers, in the order the system lists them.
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinter() = 0;

    virtual Outcome control(const QString &printer, Command command) = 0;
    // Number of jobs waiting in the printer's queue; nothing when the queue
    // cannot be opened.
    virtual std::optional<int> jobCount(const QString &printer) = 0;
    // The driver's paper list; false (with the reason) when it cannot be asked.
    virtual bool papers(const QString &printer, QList<PaperInfo> *papers, QString *error) = 0;
    // Sends the bytes to the printer as one raw job, past every filter and
    // driver, for printer commands; Done once the queue took the whole job.
    virtual Outcome sendRaw(const QString &printer, const QByteArray &bytes, const QString &title) = 0;

    // Prints the document file (a PDF) as one job on the media named (a
    // page size's key; empty: the queue's own).
    virtual Submission submitDocument(
        const QString &printer, const QString &file, const QString &title, const QString &media)
        = 0;
    // The state of the printer's job; nothing when it cannot be read.
    virtual std::optional<JobState> jobState(const QString &printer, int job) = 0;
    virtual Outcome cancelJob(const QString &printer, int job) = 0;
    // Empty while the print system answers; else why it cannot be reached.
    virtual QString serverProblem() = 0;
};
