#pragma once

#include "kiosk/foundation/queue/UploadQueue.h"

#include <QString>

// The kiosk's calls on the upload queue it shares with the uploader
// (kiosk/foundation/queue/UploadQueue.h), on the program's one connection.
// Each writes its error entry to the kiosk's log and fails when the database
// is not open.

bool INSERTMSGQUEUE(const QString &id, const QString &data);
QString SCANMSGQUEUE();
bool RESETMSGQUEUE();
bool CheckQueue(bool *failed = nullptr);
bool DeleteQueueHead();
bool InsertQueueControlRow(const QString &data);
int ClearFinishedQueueRows();
bool IsUploadAcknowledged(const QString &data, bool *failed = nullptr);
std::optional<QSet<QString>> QueuedDataSince(const QString &dateTime);
