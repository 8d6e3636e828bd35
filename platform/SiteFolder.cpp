#include "platform/SiteFolder.h"

#include <QCoreApplication>
#include <QDir>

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
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--home"))
            return withTrailingSlash(QDir(arguments.at(i + 1)).absolutePath());
    }
    const QString fromEnvironment = qEnvironmentVariable("ZARN_HOME");
    if (!fromEnvironment.isEmpty())
        return withTrailingSlash(QDir(fromEnvironment).absolutePath());
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}
