#pragma once

#include <QString>

// The settings of the devices and windows, each under an application name,
// a section and a key. They live as QSettings files in the site's config
// folder, one file per application name.
class RegistrySettings
{
public:
    // Folder of the settings files; set once the site folder is known.
    static void setRoot(const QString &folder);
    static QString root();

    static QString fileFor(const QString &appName);

    static QString GetSetting(const QString &appName, const QString &section, const QString &key,
                              const QString &defaultValue = QString());
    static void SaveSetting(const QString &appName, const QString &section, const QString &key,
                            const QString &value);
    static void DeleteSetting(const QString &appName, const QString &section, const QString &key = QString());
};
