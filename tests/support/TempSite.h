#pragma once

#include <QString>
#include <QTemporaryDir>

// A complete site in a temporary folder, as `zarn-site init` lays it out.
// start() runs the kiosk's real start-up on it (without a main window), so the
// program-wide settings and the database connection are those of a real run.
// The destructor forgets them again.
class TempSite
{
public:
    TempSite();
    ~TempSite();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // The site folder, ending in "/".
    QString path() const;
    QString iniFile() const;
    QString databaseFile() const;

    // Writes a key of the site's INI file; an empty value removes the key.
    void setIni(const QString &section, const QString &key, const QString &value);

    // The kiosk's start-up on this site; true when it got as far as the main window.
    bool start();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};
