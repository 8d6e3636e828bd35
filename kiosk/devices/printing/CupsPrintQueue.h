#pragma once

#include "kiosk/devices/printing/PrintQueue.h"

// The print queues of the local CUPS server (the server libcups finds by its
// own configuration: CUPS_SERVER, client.conf or the local socket). A printer
// name is a CUPS queue name.
class CupsPrintQueue : public PrintQueue
{
public:
    QStringList printerNames() override;
    QString defaultPrinter() override;
    Outcome control(const QString &printer, Command command) override;
    std::optional<int> jobCount(const QString &printer) override;
    bool papers(const QString &printer, QList<PaperInfo> *papers, QString *error) override;
    Outcome sendRaw(const QString &printer, const QByteArray &bytes, const QString &title) override;
    Submission submitDocument(const QString &printer, const QString &file, const QString &title,
        const QString &media) override;
    std::optional<JobState> jobState(const QString &printer, int job) override;
    Outcome cancelJob(const QString &printer, int job) override;
    QString serverProblem() override;

    // The largest number of jobs one listing reports.
    static constexpr int MaxListedJobs = 255;
};
