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
    // Documents each printer took as jobs: the job number is the place in
    // the list plus one. A new job is in the state newJobState, and its
    // state is read from jobStates; queues in refusingJobs do not take
    // documents, and jobs cannot be read while serverDown names a reason.
    struct Job
    {
        QString printer;
        QString file;
        QString title;
        QString media;
    };
    QList<Job> submitted;
    QMap<int, JobState> jobStates;
    JobState newJobState = JobState::Completed;
    QSet<QString> refusingJobs;
    QString serverDown;
    QList<int> cancelled;
    // Runs at each job state question, before the answer.
    std::function<void(int job)> onJobState;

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

    Submission submitDocument(const QString &printer, const QString &file, const QString &title,
        const QString &media) override
    {
        calls << QStringLiteral("Submit:") + printer;
        if (!serverDown.isEmpty())
            return { 0, serverDown };
        if (!printers.contains(printer))
            return { 0, QStringLiteral("The printer or class does not exist.") };
        if (refusingJobs.contains(printer))
            return { 0,
                QStringLiteral("Destination \"") + printer
                    + QStringLiteral("\" is not accepting jobs.") };
        submitted.append({ printer, file, title, media });
        const int job = int(submitted.size());
        jobStates[job] = newJobState;
        return { job, QString() };
    }

    std::optional<JobState> jobState(const QString &printer, int job) override
    {
        calls << QStringLiteral("JobState:") + printer + QLatin1Char(':') + QString::number(job);
        if (onJobState)
            onJobState(job);
        if (!serverDown.isEmpty() || !jobStates.contains(job))
            return std::nullopt;
        return jobStates.value(job);
    }

    Outcome cancelJob(const QString &printer, int job) override
    {
        calls << QStringLiteral("Cancel:") + printer + QLatin1Char(':') + QString::number(job);
        if (!serverDown.isEmpty())
            return Outcome::NotOpened;
        cancelled << job;
        jobStates[job] = JobState::Cancelled;
        return Outcome::Done;
    }

    QString serverProblem() override { return serverDown; }

    // The state every job taken so far is in.
    void setAllJobs(JobState state)
    {
        for (auto it = jobStates.begin(); it != jobStates.end(); ++it)
            it.value() = state;
    }
};
