#pragma once

#include <QString>

// Per-object settings that the original kept in the registry under an
// application name. They live as QSettings files in the site's config folder.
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
