/*
 * Keeps at most one journal file open and appends text to it, flushing after each line.
 * WriteJournal opens today's last part on demand through OpenJournal, and once a line takes the
 * file past the limit it closes that part and opens the one GetNextJournalName names. Part numbers
 * are not stored anywhere: each look-up probes the log folder for the files that exist. The open
 * file is the shared state here, set by OpenJournalFile and dropped by CloseJournal.
 */
#include "kiosk/foundation/Journal.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<QFile> journal;

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("ddMMyy"));
}

void logJournalFailure(const QString &description)
{
    logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), description }, QStringLiteral("WriteJournal"));
}

} // namespace

QString JournalFileName(const QDate &date, int part)
{
    return QStringLiteral("Jn") + dayText(date) + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'))
        + QStringLiteral(".log");
}

QString FindLastJournalSeq(const QDate &date, const QString &folder)
{
    // Stops at the first gap: with parts 01, 02 and 04 in the folder it gives "02".
    int last = 0;
    while (QFileInfo::exists(folder + JournalFileName(date, last + 1)))
        ++last;
    return last == 0 ? QString() : QStringLiteral("%1").arg(last, 2, 10, QLatin1Char('0'));
}

QString GetNextJournalName()
{
    const QDate today = Clock::instance().today();
    const QString last = FindLastJournalSeq(today, gSettings.LogPath);
    return JournalFileName(today, last.isEmpty() ? 1 : last.toInt() + 1);
}

bool OpenJournalFile(const QString &path)
{
    CloseJournal();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Kept only once it is open, so a failed open leaves no journal at all.
    journal = std::move(file);
    return true;
}

bool OpenJournal()
{
    if (gSettings.LogPath.isEmpty())
        return false;
    const QDate today = Clock::instance().today();
    const QString last = FindLastJournalSeq(today, gSettings.LogPath);
    return OpenJournalFile(gSettings.LogPath + JournalFileName(today, last.isEmpty() ? 1 : last.toInt()));
}

void CloseJournal()
{
    journal.reset();
}

bool IsJournalOpen()
{
    return journal && journal->isOpen();
}

QString CurrentJournalPath()
{
    return IsJournalOpen() ? journal->fileName() : QString();
}

void WriteJournal(const QString &text)
{
    if (!IsJournalOpen() && !OpenJournal()) {
        logJournalFailure(QStringLiteral("The journal is not open; a line was not written"));
        return;
    }
    const QByteArray line = text.toUtf8() + "\r\n";
    // A short write counts as a failure too. The flush hands the line to the system before the
    // caller goes on.
    if (journal->write(line) != line.size() || !journal->flush()) {
        logJournalFailure(QStringLiteral("Cannot write the journal ") + journal->fileName() + QStringLiteral(": ")
                          + journal->errorString());
        return;
    }
    // Checked after the write, so a line is never split between two parts.
    if (journal->size() > JournalPartLimit) {
        CloseJournal();
        if (!OpenJournalFile(gSettings.LogPath + GetNextJournalName()))
            logJournalFailure(QStringLiteral("Cannot open the next journal part ") + GetNextJournalName());
    }
}
