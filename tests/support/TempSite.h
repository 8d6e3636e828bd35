#pragma once

#include "kiosk/foundation/SiteContext.h"
#include "platform/SiteLayout.h"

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
    // The site's folders as its INI file names them now.
    SiteLayout layout() const;

    // Writes a key of the site's INI file; an empty value removes the key.
    void setIni(const QString &section, const QString &key, const QString &value);

    // The kiosk's start-up on this site; true when it got as far as the main window.
    bool start();
    // The site as the program's parts are given it; its time-outs start at 0,
    // as the program's do before the engine loads them.
    SiteContext &context() { return m_context; }

    // What a kill or a power cut leaves: the instance lock of a program that
    // is gone.
    void leaveStaleLock();
    // Overwrites the first page of a table in the database file with noise,
    // as a disk may; false when the file could not be changed. Close every
    // connection first.
    bool corruptTablePage(const QString &table);

private:
    QTemporaryDir m_dir;
    SiteContext m_context;
    bool m_valid = false;
    QString m_error;
};
