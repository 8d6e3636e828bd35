#pragma once

#include "sim/rig/KioskRig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// The kiosk on the rig with every simulator at its fastest: the scanner
// without pauses between its steps, the card taken at once, receipts taken
// at once, the customer answering the moment a screen shows, and the wait
// for more cheques after a batch and the closing screen's check at their
// shortest (1 s).
class FastKiosk
{
public:
    // One scanner batch per deposit, each of this many cheques; the
    // customer makes `deposits` deposits, each with a plain receipt or one
    // with the cheque images.
    struct Plan
    {
        int deposits = 1;
        int chequesPerDeposit = 1;
        bool imageReceipt = false;
    };

    FastKiosk();
    ~FastKiosk();

    // Site, hosts and devices; the kiosk itself is started by startKiosk.
    bool prepare(const Plan &plan, QString *error);
    bool startKiosk(QString *error);
    KioskRig &rig() { return *m_rig; }

    // The screens seen so far with the time each was first seen (ms since
    // startKiosk); polled, so good to about 10 ms.
    struct Showing
    {
        QString label;
        qint64 atMs;
    };
    const QList<Showing> &showings() const { return m_showings; }
    // Reads what the kiosk has shown since the last call.
    void poll();
    qint64 elapsedMs() const { return m_sinceStart.elapsed(); }
    // Set by a signal handler: every wait gives up, so that the rig stops
    // what it started.
    static std::atomic<bool> interrupted;
    // Keeps polling until the condition holds (or the limit passes, or the
    // kiosk ends).
    bool waitFor(const std::function<bool()> &condition, int limitMs);
    int timesShown(const QString &label) const;
    // The time of the count-th showing of the label, -1 when not yet.
    qint64 shownAtMs(const QString &label, int count) const;

    int closedDeposits();
    int receiptCount() const { return int(m_rig->receiptImages().size()); }

    // The kiosk's memory from /proc, kB: resident set; proportional set
    // (shared pages divided among the processes that map them, so it moves
    // with the other programs running); anonymous pages (heap and stacks:
    // what the kiosk itself allocated); and the pages of its own (private
    // clean and dirty, which also move as other programs map the same
    // libraries).
    struct Memory
    {
        qint64 rssKb = 0;
        qint64 pssKb = 0;
        qint64 anonymousKb = 0;
        qint64 privateKb = 0;
    };
    Memory kioskMemory() const;
    // The processor time the kiosk has used so far (user and system, all its
    // threads), ms; -1 when it cannot be read.
    qint64 kioskProcessorMs() const;

    // Screens and the tail of the kiosk's log, for a run that went wrong.
    QString diagnosis();

    static QByteArray customerJson(const Plan &plan);
    static QByteArray scannerJson(const Plan &plan);

private:
    std::unique_ptr<KioskRig> m_rig;
    Plan m_plan;
    QElapsedTimer m_sinceStart;
    QList<Showing> m_showings;
    QHash<QString, int> m_timesShown;
    qsizetype m_outputRead = 0;
};
