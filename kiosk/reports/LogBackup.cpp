#include "kiosk/reports/LogBackup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// A log name prefix (compared exactly) and where the keyed DDMMYY stands in
// the name: the day and month, then the year's last two digits.
struct DatedLogName
{
    const char *prefix;
    int dayMonthAt;
    int yearAt;
};

const DatedLogName datedLogNames[] = {
    { "Ev", 2, 6 },       // Ev DDMMYY hhmm .log
    { "MivAgent", 8, 14 }, // MivAgent DDMM YY YY _n.Log
    // The uploader's own spelling (UploaderLog).
    { "Jox", 3, 9 }, // Jox DDMM YY YY _n.Log
};

} // namespace

namespace LogBackup {

bool isLogOfDay(const QString &name, const QString &keyed)
{
    if (keyed.size() < 4 || !name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive)
        || !name.contains(keyed.left(4)))
        return false;
    for (const DatedLogName &dated : datedLogNames) {
        if (!name.startsWith(QLatin1String(dated.prefix)))
            continue;
        return name.mid(dated.dayMonthAt, 4) + name.mid(dated.yearAt, 2) == keyed;
    }
    return false;
}

QStringList logFilesOfDay(const QString &logPath, const QString &keyed)
{
    QStringList files;
    const QDir folder(logPath);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (isLogOfDay(name, keyed))
            files << folder.filePath(name);
    }
    return files;
}

QString programLogOfDay(const QString &programLog, const QDate &day)
{
    const QFileInfo info(programLog);
    return info.isFile() && info.lastModified().date() == day ? info.filePath() : QString();
}

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += files.nextFileInfo().size();
    return total;
}

QString zipName(const QString &machId, const QString &keyed)
{
    return QStringLiteral("MIV") + machId + keyed + QStringLiteral(".zip");
}

} // namespace LogBackup
