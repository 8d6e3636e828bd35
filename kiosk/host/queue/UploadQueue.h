#pragma once

#include <QString>

// The kiosk's side of the upload queue shared with the uploader program:
// MSGQUEUE (the work), MSGQUEUE_BAK (a copy that is never emptied), the KEYSEQ
// positions 'QUEUE_POS' (the kiosk's next row) and 'MSGQUEUE' (the uploader's
// next read) and the named value LASTQUEUEDID (a row the uploader must try
// again). Both programs write these tables at the same time through their own
// connections, so every change that belongs together is one transaction: the
// uploader sees a row whole or not at all, and a position is never handed out
// twice. All functions use the program's one connection.

// Position 0 of the queue: the control row.
constexpr int QueueControlPosition = 0;

// Queues one deposit file (or the marker of a failed batch) at the next
// position, in both tables. False, with its error entry, when nothing was
// queued.
bool INSERTMSGQUEUE(const QString &id, const QString &data);

// Takes the oldest answered row: marks it 'DQ' and returns the uploader's
// answer, or "" when no row is answered (or the query failed).
QString SCANMSGQUEUE();

// Empties MSGQUEUE and restarts both positions at 1. MSGQUEUE_BAK keeps its rows.
bool RESETMSGQUEUE();

// True while the uploader still has work: a queued row at a position from 1
// up that it has not answered, or a row to try again (LASTQUEUEDID not 0).
// *failed is set when the answer could not be read.
bool CheckQueue(bool *failed = nullptr);

// Removes the control row from MSGQUEUE.
bool DeleteQueueHead();

// Writes the control row (position 0, SESSION_ID "999") with data, in both tables.
bool InsertQueueControlRow(const QString &data);

// The numeric value of a named-value text as the uploader reads it: the
// leading digits, 0 for none.
int queueNumber(const QString &text);

// The JoxReplyText code of an upload the host acknowledged.
inline const QString UploadAcknowledgedCode = QStringLiteral("000");

// What the end-of-day clean-up may do with the queue: rows the uploader has
// answered are removed (except the row it must try again), as is the control
// row; rows it has not answered stay, so no queued batch is dropped. Only when
// no work is left are both positions restarted at 1 and LASTQUEUEDID set to
// "0". Returns the number of rows kept, or -1 when the queue could not be
// changed (nothing changed then).
int ClearFinishedQueueRows();

// True when the host acknowledged the upload of the file queued under this
// DATA (an answer beginning "000", in the copy of the queue that is never
// emptied). *failed is set when that could not be read.
bool IsUploadAcknowledged(const QString &data, bool *failed = nullptr);
