#pragma once

#include "kiosk/foundation/KioskStatus.h"

#include <QDate>
#include <QString>

#include <optional>

// The kiosk's numbering series. Persistent values live in KEYSEQ; a number
// that cannot be read or stored is refused (nullopt), never guessed, so no
// number is handed out twice.

// The counters of the run are KioskStatus::counters.

// Whether a counter call hands out the next number (the state "NEW", the ATSN
// mode 1) or gives the current one (any other state, mode 0).
enum class CounterStep { Current, New };

// With CounterStep::New: the next transaction number of the business date
// ("YYYY-MM-DD"), restarting at 1 for each new business date; Current gives 0
// and changes nothing. nullopt when it cannot be read or stored.
std::optional<int> GetTransNo(const QString &bussDate, CounterStep step);
bool SetTransNoSeq(int n);

// The next HEAD_ID of the machine and date ("YYYY-MM-DD"): 1 for a date
// without transactions. nullopt when the query fails.
std::optional<int> GetNextHeadId(const QString &machId, const QString &dt);

// "YYYYMMDD" + the trimmed machine id + the transaction number as six digits at least.
QString MakeTransRef(const QString &machId, const QDate &date, int transNo);

// With CounterStep::New advances to the next cheque sequence number (steps of
// 10, wrapping from the range maximum to its minimum); Current repeats the
// current one. prefix receives the sequence prefix. Numbers are reserved in
// blocks: the stored number lies past every number handed out, and is stored
// again only when a block is used up, so most cheques commit nothing here.
// nullopt when no range is set or a reservation cannot be stored.
std::optional<qint32> GetSeqNo(QString *prefix, CounterStep step);
// Sets prefix and range and places the next number 900 past the stored (or
// seed) value; false for bounds that are not multiples of 10 or a value
// outside the range.
bool InitSeqNo(const QString &prefix, qint32 minimum, qint32 maximum, qint32 seed);
bool SaveSeqNo(qint32 n);
// Sequence numbers reserved by one store.
constexpr int SeqNoBlock = 30;

// The audit number of a host request: online, CounterStep::New first steps it
// (1..999); offline it counts the stored offline counter down (0 .. -1000) and
// gives 0.
int GetATSN(CounterStep step);
void SetATSN(int n);
bool SaveATSN(int n);

// Offline start: the ATSN from its stored counter and the offline sequence range.
void SetOfflineModeKey();
