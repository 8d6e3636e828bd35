#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where a site keeps its files, as the [PATH] section of its INI file and
// [CONNECTION] Database name them: read once, the same way by the kiosk, the
// uploader, the switch applier and the site tool. A value that is a whole path
// is taken as written, any other is below the site folder ("\" may be written
// for "/"). Every folder named ends with "/". An empty value names the site
// folder itself, except for the folders a site may go without, which stay
// empty then.
struct SiteLayout
{
    QString SiteFolder; // ends with "/"
    QString IniFile; // ZarnKiosk.ini in the site folder

    QString ImgPath;
    QString LogPath;
    QString OcxPath;
    QString InstallPath;
    QString ReportPath;
    QString ScreenPath;
    QString ChqImgPath;
    QString TempPicPath;
    QString AdsPath;
    QString DBPath;
    QString JoxReadyPath;
    QString JoxDonePath;
    QString JoxParamsPath;
    QString GenTiffPath;
    QString TempReconPath;

    // Empty when not set.
    QString AppDownPath;
    QString AdvDownPath;
    QString accInfoFolder;
    QString VellChequeMark;
    QString ZarnBackupPath;

    QString DatabaseFile; // DBPath and [CONNECTION] Database

    // Every folder the layout names (the empty ones left out), for the site
    // tool that makes them.
    QStringList folders() const;

    // Reads a key of the site's INI file.
    using IniReader = std::function<QString(const QString &section, const QString &key)>;
    static SiteLayout read(const QString &siteFolder, const IniReader &readIni);

    static QString iniFileIn(const QString &siteFolder);
};
