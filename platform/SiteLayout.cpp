/*
 * Fills a layout from one table that ties each [PATH] key to the member it sets and to the meaning
 * of an empty value. Reading and listing both walk that table, so an entry added there takes part
 * in both. The site folder is set first because relative values are put below it, and the database
 * file last because it needs DBPath. INI access is passed in as a function, so nothing here opens
 * the file.
 */
#include "platform/SiteLayout.h"

#include "platform/SiteFolder.h"

#include <QDir>
#include <QStringList>

namespace {

struct LayoutKey
{
    const char *key;
    // A pointer to member, so one loop can write or read any folder of a given layout.
    QString SiteLayout::*folder;
    enum WhenEmpty { SiteFolder, NotSet } whenEmpty;
};

const LayoutKey layoutKeys[] = {
    { "ImgPath", &SiteLayout::ImgPath, LayoutKey::SiteFolder },
    { "LogPath", &SiteLayout::LogPath, LayoutKey::SiteFolder },
    { "OcxPath", &SiteLayout::OcxPath, LayoutKey::SiteFolder },
    { "InstallPath", &SiteLayout::InstallPath, LayoutKey::SiteFolder },
    { "ReportPath", &SiteLayout::ReportPath, LayoutKey::SiteFolder },
    { "ScreenPath", &SiteLayout::ScreenPath, LayoutKey::SiteFolder },
    { "ChqImgPath", &SiteLayout::ChqImgPath, LayoutKey::SiteFolder },
    { "TempPicPath", &SiteLayout::TempPicPath, LayoutKey::SiteFolder },
    { "AdsPath", &SiteLayout::AdsPath, LayoutKey::SiteFolder },
    { "DBPath", &SiteLayout::DBPath, LayoutKey::SiteFolder },
    { "JoxReadyPath", &SiteLayout::JoxReadyPath, LayoutKey::SiteFolder },
    { "JoxDonePath", &SiteLayout::JoxDonePath, LayoutKey::SiteFolder },
    { "JoxParamsPath", &SiteLayout::JoxParamsPath, LayoutKey::SiteFolder },
    { "GenTiffPath", &SiteLayout::GenTiffPath, LayoutKey::SiteFolder },
    { "TempReconPath", &SiteLayout::TempReconPath, LayoutKey::SiteFolder },
    { "AppDownPath", &SiteLayout::AppDownPath, LayoutKey::NotSet },
    { "AdvDownPath", &SiteLayout::AdvDownPath, LayoutKey::NotSet },
    { "accInfoFolder", &SiteLayout::accInfoFolder, LayoutKey::NotSet },
    { "VellChequeMark", &SiteLayout::VellChequeMark, LayoutKey::NotSet },
    { "ZarnBackupPath", &SiteLayout::ZarnBackupPath, LayoutKey::NotSet },
};

} // namespace

QString SiteLayout::iniFileIn(const QString &siteFolder)
{
    return withTrailingSlash(siteFolder) + QStringLiteral("ZarnKiosk.ini");
}

SiteLayout SiteLayout::read(const QString &siteFolder, const IniReader &readIni)
{
    SiteLayout layout;
    layout.SiteFolder = withTrailingSlash(siteFolder);
    layout.IniFile = iniFileIn(layout.SiteFolder);
    for (const LayoutKey &entry : layoutKeys) {
        // The slashes are turned before the test for a whole path: "\data\img" becomes "/data/img"
        // and is taken as absolute, where otherwise it would land below the site folder.
        const QString value = normalisePath(readIni(QStringLiteral("PATH"), QString::fromLatin1(entry.key)).trimmed());
        QString &folder = layout.*entry.folder;
        // With the site folder "/srv/site/", the value "img" gives "/srv/site/img/" and
        // "/data/img" gives "/data/img/".
        if (value.isEmpty())
            folder = entry.whenEmpty == LayoutKey::SiteFolder ? layout.SiteFolder : QString();
        else
            folder = withTrailingSlash(QDir::isAbsolutePath(value) ? value : layout.SiteFolder + value);
    }
    // DBPath ends with "/" by now, so the name is appended directly.
    layout.DatabaseFile = layout.DBPath + readIni(QStringLiteral("CONNECTION"), QStringLiteral("Database")).trimmed();
    return layout;
}

QStringList SiteLayout::folders() const
{
    // The order is the table's, and a folder is repeated for each key that names it, as when
    // several empty values all stand for the site folder.
    QStringList all;
    for (const LayoutKey &entry : layoutKeys) {
        if (!(this->*entry.folder).isEmpty())
            all << this->*entry.folder;
    }
    return all;
}
