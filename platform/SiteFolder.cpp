/*
 * Finds the site folder, brings paths into a form that file names can be appended to, and sets
 * owner-only access. The creation mask covers only what this process and its children make
 * afterwards; what is already on disk needs the walk over the tree.
 */
#include "platform/SiteFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString normalisePath(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString withTrailingSlash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString siteFolderFromArguments(const QStringList &arguments)
{
    // The bound leaves room for the folder: a "--home" that is the last argument is passed over
    // and the environment is asked next.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--home"))
            return withTrailingSlash(QDir(arguments.at(i + 1)).absolutePath());
    }
    const QString fromEnvironment = qEnvironmentVariable("ZARN_HOME");
    if (!fromEnvironment.isEmpty())
        return withTrailingSlash(QDir(fromEnvironment).absolutePath());
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void keepNewFilesToOwner()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool restrictTreeToOwner(const QString &root)
{
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    bool ok = QFile::setPermissions(root, folder);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Setting permissions follows a link, so this would change its target, which may lie
        // outside the tree.
        if (entry.isSymLink())
            continue;
        // A file of mode 0755 becomes 0700 and one of 0644 becomes 0600, so programs in the tree
        // still start.
        const QFileDevice::Permissions wanted = entry.isDir() ? folder
            : entry.permissions().testFlag(QFileDevice::ExeOwner) ? file | QFileDevice::ExeOwner
                                                                 : file;
        // The call stands before "&& ok" so that the remaining entries are still tried after one
        // has failed.
        ok = QFile::setPermissions(entry.filePath(), wanted) && ok;
    }
    return ok;
}
