#include "kiosk/reports/LogBackup.h"

#include "kiosk/foundation/frmLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

namespace {

// A log name prefix (compared exactly) and where the keyed DDMMYY stands in
// the name: the day and month, then the year's last two digits.
struct DatedLogName
{
    const char *prefix;
    int dayMonthAt;
    int yearAt;
};

const QString StagingPrefix = QStringLiteral("zarn-log-backup-");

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

QString stagingTemplate(const QString &tempFolder)
{
    return QDir(tempFolder).filePath(StagingPrefix + QString::number(QCoreApplication::applicationPid())
                                     + QStringLiteral("-XXXXXX"));
}

void removeLeftovers(const QString &tempFolder)
{
    const QDir folder(tempFolder);
    for (const QString &name : folder.entryList({ StagingPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString owner = name.mid(StagingPrefix.size()).section(QLatin1Char('-'), 0, 0);
        bool named = false;
        const qint64 pid = owner.toLongLong(&named);
        // A live process's backup goes on; kill(pid, 0) fails with ESRCH
        // only when no such process is left.
        if (named && name.count(QLatin1Char('-')) == 4 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue;
        if (QDir(folder.filePath(name)).removeRecursively())
            frmLogger::instance().Warn(QStringLiteral("Left over from an unfinished log backup, removed: ")
                                       + folder.filePath(name));
    }
}

} // namespace LogBackup
