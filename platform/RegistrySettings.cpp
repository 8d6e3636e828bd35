/*
 * Maps an application name to one file below a process-wide root folder, and a section and key to
 * a "section/key" entry in it. Each call opens its own QSettings on that path, so a changed root
 * takes effect from the next call and moves no existing file.
 */
#include "platform/RegistrySettings.h"

#include <QDir>
#include <QSettings>

namespace {
QString rootFolder = QDir::homePath() + QStringLiteral("/.config/zarn");

QString settingsKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

void RegistrySettings::setRoot(const QString &folder)
{
    rootFolder = folder;
}

QString RegistrySettings::root()
{
    return rootFolder;
}

QString RegistrySettings::fileFor(const QString &appName)
{
    return QDir(rootFolder).filePath(appName + QStringLiteral(".conf"));
}

QString RegistrySettings::GetSetting(const QString &appName, const QString &section,
                                     const QString &key, const QString &defaultValue)
{
    QSettings settings(fileFor(appName), QSettings::NativeFormat);
    return settings.value(settingsKey(section, key), defaultValue).toString();
}

void RegistrySettings::SaveSetting(const QString &appName, const QString &section,
                                   const QString &key, const QString &value)
{
    // The folder may not exist before the first save. Reading needs no such step, since a missing
    // file just gives the default value.
    QDir().mkpath(rootFolder);
    QSettings settings(fileFor(appName), QSettings::NativeFormat);
    settings.setValue(settingsKey(section, key), value);
    settings.sync();
}

void RegistrySettings::DeleteSetting(const QString &appName, const QString &section,
                                     const QString &key)
{
    QSettings settings(fileFor(appName), QSettings::NativeFormat);
    // Removing a group name takes every key below it, so section "A" with an empty key drops "A/x"
    // and "A/y" together.
    settings.remove(key.isEmpty() ? section : settingsKey(section, key));
    settings.sync();
}
