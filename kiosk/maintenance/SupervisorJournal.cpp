/*
 * Puts together the journal lines of the maintenance windows from fixed prefixes, the clock and
 * the machine id, and passes each to WriteJournal().
 */
#include "kiosk/maintenance/SupervisorJournal.h"

#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

void WriteMenuJournal(const QString &action)
{
    WriteJournal(QStringLiteral("MIV ") + SP.strMachID + action);
}

// Nine characters of date, a blank and five of time make 15: "05Mar2026 14:03:27" becomes
// "05Mar2026 14:03".
QString EditorJournalStamp(const QDateTime &when)
{
    // The journal's date and time without the seconds.
    return FormatJournalDateTime(when).left(15);
}

void WriteEditorJournal(const QString &sentence)
{
    WriteJournal(EditorJournalStamp(Clock::instance().now()) + QStringLiteral(" MIV ")
        + SP.strMachID + QLatin1Char(' ') + sentence);
}

void WriteLoadingJournal(const QString &text)
{
    WriteJournal(FormatJournalDateTime(Clock::instance().now()) + text);
}
