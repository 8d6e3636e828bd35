/*
 * Runs the kiosk's queue calls through an UploadQueue object built afresh for each call on
 * gSettings.DBConn, so no queue state is kept here between calls. kioskQueue checks the connection
 * first; when it is missing or closed, it writes one error entry and the caller gets its
 * function's failure value: false, an empty text, -1 or nullopt. The procedure text in that entry
 * can differ from the function's name, as in InsertQueueControlRow.
 */
#include "kiosk/host/queue/KioskUploadQueue.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <optional>

namespace {

// Also handed to UploadQueue as its failure callback, so the parameters must stay in the form that
// class accepts.
void logKioskQueueFailure(const QString &description, const QString &procedure, const QString &statement)
{
    logErrorEntry({ 0, QStringLiteral("SQLite"), description }, procedure,
        statement.isEmpty() ? QString() : QStringLiteral("Error SQL ") + statement);
}

// The queue on the program's connection, or the error entry when it is not open.
std::optional<UploadQueue> kioskQueue(const QString &procedure)
{
    Database *db = gSettings.DBConn.get();
    if (!db || !db->isOpen()) {
        logKioskQueueFailure(QStringLiteral("The database is not open"), procedure, QString());
        return std::nullopt;
    }
    return std::make_optional<UploadQueue>(*db, logKioskQueueFailure);
}

} // namespace

bool INSERTMSGQUEUE(const QString &id, const QString &data)
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("INSERTMSGQUEUE"));
    return queue && queue->INSERTMSGQUEUE(id, data);
}

QString SCANMSGQUEUE()
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("SCANMSGQUEUE"));
    return queue ? queue->SCANMSGQUEUE() : QString();
}

bool RESETMSGQUEUE()
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("RESETMSGQUEUE"));
    return queue && queue->RESETMSGQUEUE();
}

bool CheckQueue(bool *failed)
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("CheckQueue"));
    if (!queue) {
        // The false result alone would read as no work waiting; *failed tells the caller that the
        // queue was not read.
        if (failed)
            *failed = true;
        return false;
    }
    return queue->CheckQueue(failed);
}

bool DeleteQueueHead()
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("DeleteQueueHead"));
    return queue && queue->DeleteQueueHead();
}

bool InsertQueueControlRow(const QString &data)
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("JOXSHUTDOWN"));
    return queue && queue->InsertQueueControlRow(data);
}

int ClearFinishedQueueRows()
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("RESETMSGQUEUE"));
    // -1 keeps a closed database apart from 0, which means that no rows were kept.
    return queue ? queue->ClearFinishedQueueRows() : -1;
}

bool IsUploadAcknowledged(const QString &data, bool *failed)
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("ResetChequeProcess"));
    if (!queue) {
        if (failed)
            *failed = true;
        return false;
    }
    return queue->IsUploadAcknowledged(data, failed);
}

std::optional<QSet<QString>> QueuedDataSince(const QString &dateTime)
{
    std::optional<UploadQueue> queue = kioskQueue(QStringLiteral("queueUnqueuedBatches"));
    // nullopt means the queue could not be read, where an empty set would claim that nothing was
    // queued.
    return queue ? queue->queuedDataSince(dateTime, QStringLiteral("queueUnqueuedBatches")) : std::nullopt;
}
