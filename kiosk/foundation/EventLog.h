#pragma once

#include <QString>
#include <QVariant>

struct Deposit;

// Numbered machine events: a row of EVENT_LOG, the code and its description
// in the journal, and, while online, an exception message to the card host.

// msgType "OEX" (machine) or "AEX" (account) sends the exception while
// online; any other type sends nothing. severity "T", "H", "S" or "I".
// The event text goes only into the table: card numbers in it must be masked.
void LogException(const QString &msgType, const QString &severity, const QString &code, const QString &text);
// The same for an event of a deposit: a "T" event while its transaction is
// open carries the deposit's keys, and the account exception request is the
// deposit's.
void LogException(const Deposit &deposit, const QString &msgType, const QString &severity, const QString &code,
                  const QString &text);

// Inserts the EVENT_LOG row for now, of no transaction. False when it was not
// stored.
bool LogEvent(const QString &severity, const QString &code, const QString &text);
// The same for an event of a deposit: a "T" event while its transaction is
// open carries the transaction's HEAD_ID, DT and ACC_NO.
bool LogEvent(const Deposit &deposit, const QString &severity, const QString &code, const QString &text);

// Inserts one EVENT_LOG row; an empty dt is stored as Null. Dates are ISO
// text. A failure writes the error entry and gives false.
bool InsertEventLog(const QString &logDt, const QString &logTm, const QString &machId, int headId,
                    const QString &dt, const QString &seveLevel, const QString &excepCode, const QString &accNo,
                    const QString &chqId, const QString &event);

// Description of the code in ERR_EXCEPTION; empty when there is none or the
// look-up fails.
QString GetExceptionDesc(const QString &code);

// The earliest four-digit "T" exception code logged for the transaction
// (machine id, head id, ISO date); empty when there is none.
QString GetTransExceptionCode(const QString &machId, int headId, const QString &dt);
// The query of GetTransExceptionCode with the three keys given as SQL
// expressions ("?" for parameters, or the columns of an outer query, so a
// report reads the code of many deposits in one statement).
QString TransExceptionCodeQuery(const QString &machId, const QString &headId, const QString &dt);
