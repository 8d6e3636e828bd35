#pragma once

#include <QString>

class PrintQueue;

// The print queue operations both USB receipt printers offer on the queue of
// their current printer, with the log lines and messages the operator knows
// them by. A refused open or command is logged and never reaches the caller.
class UsbSpooler
{
public:
    // What GetSpoolerJob answers when the queue cannot be read.
    static constexpr int QueueUnreadable = 12345;
    // The longest wait for a print's jobs to be printed.
    static constexpr int QueueWaitLimitMs = 30000;

    explicit UsbSpooler(PrintQueue &queue) : m_queue(queue) { }

    void PauseSpooler(const QString &printer);
    void ResumeSpooler(const QString &printer);
    void PurgeSpooler(const QString &printer);
    // The number of jobs in the queue, QueueUnreadable when it cannot be read.
    int GetSpoolerJob(const QString &printer);

    // The settings dialogs' Get Spooler Job button: the count in a message box.
    void showJobCount(const QString &printer);

private:
    PrintQueue &m_queue;
};
