#pragma once

#include "kiosk/devices/printing/PrintQueue.h"

#include <QMap>
#include <QSet>

#include <functional>

// Print queues held in memory: a list of printers, their jobs, their paper
// lists and whether they are paused.
class FakePrintQueue : public PrintQueue
{
public:
    QStringList printers;
    QString defaultName;
    QMap<QString, int> jobs;
    QMap<QString, QList<PaperInfo>> paperLists;
    QSet<QString> paused;
    // Printers that exist but refuse every command.
    QSet<QString> refusing;
    // Printers whose paper list cannot be read.
    QSet<QString> paperFailures;
    // Raw jobs each printer took, in order.
    QMap<QString, QList<QByteArray>> rawJobs;
    // Every call, as "Pause:printer", "Jobs:printer"...
    QStringList calls;
    // Runs at each job count, before the answer.
    std::function<void()> onJobCount;

    QStringList printerNames() override { return printers; }
    QString defaultPrinter() override { return defaultName; }

    Outcome control(const QString &printer, Command command) override
    {
        static const char *const names[] = { "Pause", "Resume", "Purge" };
        calls << QString::fromLatin1(names[int(command)]) + QLatin1Char(':') + printer;
        if (!printers.contains(printer))
            return Outcome::NotOpened;
        if (refusing.contains(printer))
            return Outcome::Refused;
        if (command == Command::Pause)
            paused.insert(printer);
        else if (command == Command::Resume)
            paused.remove(printer);
        else
            jobs[printer] = 0;
        return Outcome::Done;
    }

    std::optional<int> jobCount(const QString &printer) override
    {
        calls << QStringLiteral("Jobs:") + printer;
        if (onJobCount)
            onJobCount();
        if (!printers.contains(printer))
            return std::nullopt;
        return jobs.value(printer);
    }

    bool papers(const QString &printer, QList<PaperInfo> *list, QString *error) override
    {
        calls << QStringLiteral("Papers:") + printer;
        list->clear();
        if (!printers.contains(printer) || paperFailures.contains(printer)) {
            *error = QStringLiteral("The driver of '") + printer + QStringLiteral("' does not answer");
            return false;
        }
        *list = paperLists.value(printer);
        return true;
    }

    Outcome sendRaw(const QString &printer, const QByteArray &bytes, const QString &title) override
    {
        calls << QStringLiteral("Raw:") + printer + QLatin1Char(':') + title;
        if (!printers.contains(printer))
            return Outcome::NotOpened;
        if (refusing.contains(printer))
            return Outcome::Refused;
        rawJobs[printer].append(bytes);
        return Outcome::Done;
    }
};
