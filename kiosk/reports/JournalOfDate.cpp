/*
 * Merges the numbered journal parts of one day into a single text file and clears such files away
 * again. The write goes from the sorted list of parts through a step that gives each line the same
 * end, into a QSaveFile that replaces the target only at commit. The name pattern used for removal
 * has to keep matching the names that fileName makes, or old files would stay behind.
 */
#include "kiosk/reports/JournalOfDate.h"

#include "kiosk/foundation/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray JournalLineEnd = "\r\n";

// Each line of a part followed by CR LF; a line ends at CR LF, a lone LF or a
// lone CR, and a last line without an end still counts.
QByteArray partLines(const QByteArray &part)
{
    QByteArray lines;
    lines.reserve(part.size() + 2);
    qsizetype start = 0;
    const qsizetype size = part.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = part.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines += part.mid(start, i - start) + JournalLineEnd;
        // CR LF is one line end: without this step its LF would add an empty line after each line.
        if (c == '\r' && i + 1 < size && part.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // When the part ends with a line end, start equals size and no extra line is added; an empty
    // part gives nothing.
    if (start < size)
        lines += part.mid(start) + JournalLineEnd;
    return lines;
}

} // namespace

namespace JournalOfDate {

QString fileName(const QString &reportPath, const QDate &day)
{
    // The path is joined as it stands, so reportPath must already end with a separator.
    return reportPath + QStringLiteral("Journal ") + day.toString(QStringLiteral("dd"))
        + ShortMonthName(day.month())
        + QString::number(day.year()).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".txt");
}

void removeFiles(const QString &reportPath)
{
    static const QRegularExpression journalName(QStringLiteral("^Journal \\d{2}[A-Za-z]{3}\\d{4}\\.txt$"));
    const QDir folder(reportPath);
    for (const QString &name : folder.entryList({ QStringLiteral("Journal *.txt") }, QDir::Files)) {
        // The wildcard also lets through names such as "Journal notes.txt"; only the exact dated
        // form is deleted.
        if (journalName.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

QStringList partFiles(const QString &logPath, const QDate &day)
{
    const QRegularExpression partName(QStringLiteral("^Jn") + day.toString(QStringLiteral("ddMMyy"))
            + QStringLiteral("(\\d+)\\.log$"),
        QRegularExpression::CaseInsensitiveOption);
    // The number comes first in the pair so that the sort is numeric; as text, "10" would come
    // before "9".
    QList<std::pair<qint64, QString>> parts;
    const QDir folder(logPath);
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = partName.match(name);
        if (match.hasMatch())
            parts.append({ match.captured(1).toLongLong(), folder.filePath(name) });
    }
    std::sort(parts.begin(), parts.end());
    QStringList paths;
    for (const auto &part : parts)
        paths << part.second;
    return paths;
}

Outcome write(const QString &logPath, const QDate &day, const QString &fileName)
{
    Outcome outcome;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) {
        outcome.error = out.errorString();
        return outcome;
    }
    bool first = true;
    for (const QString &path : partFiles(logPath, day)) {
        // Today's last part is still being written: it is read as it stands,
        // each journal line having been flushed whole.
        QFile part(path);
        QByteArray bytes;
        if (part.open(QIODevice::ReadOnly))
            bytes = part.readAll();
        // readAll returns what it got even when reading breaks off, so the error state is checked
        // too and a half-read part is left out whole.
        if (!part.isOpen() || part.error() != QFileDevice::NoError) {
            outcome.unreadableParts << QFileInfo(path).fileName();
            continue;
        }
        if (!first)
            out.write(ContinuesLine + JournalLineEnd);
        // Cleared only by a part that was read, so unreadable parts at the front cause no
        // CONTINUES line.
        first = false;
        out.write(partLines(bytes));
    }
    out.write(EndLine + JournalLineEnd);
    // Commit also fails after an earlier write error, so the single writes need no check of their
    // own.
    if (!out.commit()) {
        outcome.error = out.errorString();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace JournalOfDate
