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
};
