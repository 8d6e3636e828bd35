/*
 * Runs SiteLayout::read against an INI file held in memory and checks the folders and file names
 * it works out. Each test fills an IniValues, hands its reader to read and compares the resulting
 * fields with full paths. The reader also counts how often it is asked for a key, which shows
 * whether read goes back to the file for a value it already had.
 */
#include "platform/SiteLayout.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// An INI file as section/key pairs; a missing key reads "".
class IniValues
{
public:
    // Joins section and key with the same slash the reader uses, so what is stored here is found
    // there.
    void set(const QString &key, const QString &value) { m_values.insert(QStringLiteral("PATH/") + key, value); }
    void setDatabase(const QString &name) { m_values.insert(QStringLiteral("CONNECTION/Database"), name); }
    SiteLayout::IniReader reader()
    {
        // The function keeps a pointer to this object, so the IniValues must outlive every use of
        // it.
        return [this](const QString &section, const QString &key) {
            // Counted before the lookup, so asking for a missing key counts too.
            ++m_reads[section + QLatin1Char('/') + key];
            return m_values.value(section + QLatin1Char('/') + key);
        };
    }
    int mostReadsOfOneKey() const
    {
        int most = 0;
        for (const int reads : m_reads)
            most = qMax(most, reads);
        return most;
    }

private:
    QMap<QString, QString> m_values;
    QMap<QString, int> m_reads;
};

const QString Site = QStringLiteral("/srv/kiosk/");

TEST(SiteLayoutTest, EachValueIsBelowTheSiteUnlessWhollyWrittenAndEndsWithASlash)
{
    struct Case
    {
        const char *key;
        const char *value;
        // A pointer to member lets each row pick the field its key should fill.
        QString SiteLayout::*folder;
        const char *expected;
    };
    const Case cases[] = {
        { "ImgPath", "Images/", &SiteLayout::ImgPath, "/srv/kiosk/Images/" },
        { "LogPath", "Logs", &SiteLayout::LogPath, "/srv/kiosk/Logs/" },
        { "JoxReadyPath", "Jox\\Ready\\", &SiteLayout::JoxReadyPath, "/srv/kiosk/Jox/Ready/" },
        { "JoxDonePath", "  Jox/Done/  ", &SiteLayout::JoxDonePath, "/srv/kiosk/Jox/Done/" },
        { "TempReconPath", "/data/recon", &SiteLayout::TempReconPath, "/data/recon/" },
        { "AppDownPath", "/srv/kiosk/Downloads/App/", &SiteLayout::AppDownPath, "/srv/kiosk/Downloads/App/" },
        { "accInfoFolder", "AccInfo", &SiteLayout::accInfoFolder, "/srv/kiosk/AccInfo/" },
        { "ZarnBackupPath", "ZarnBackup/", &SiteLayout::ZarnBackupPath, "/srv/kiosk/ZarnBackup/" },
        // An empty value: the site folder itself, or not set for the folders
        // a site may go without.
        { "ScreenPath", "", &SiteLayout::ScreenPath, "/srv/kiosk/" },
        { "DBPath", "", &SiteLayout::DBPath, "/srv/kiosk/" },
        { "AdvDownPath", "", &SiteLayout::AdvDownPath, "" },
        { "VellChequeMark", "", &SiteLayout::VellChequeMark, "" },
        { "ZarnBackupPath", "", &SiteLayout::ZarnBackupPath, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        IniValues ini;
        ini.set(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        // The site is given without its closing slash here, yet "Logs" must still become
        // "/srv/kiosk/Logs/".
        const SiteLayout layout = SiteLayout::read(QStringLiteral("/srv/kiosk"), ini.reader());
        EXPECT_EQ((layout.*c.folder).toStdString(), c.expected);
    }
}

TEST(SiteLayoutTest, TheDatabaseFileIsInTheDatabaseFolderAndEveryKeyIsReadOnce)
{
    IniValues ini;
    ini.set(QStringLiteral("DBPath"), QStringLiteral("Database"));
    ini.setDatabase(QStringLiteral(" zarn.db "));
    const SiteLayout layout = SiteLayout::read(Site, ini.reader());
    EXPECT_EQ(layout.SiteFolder, Site);
    EXPECT_EQ(layout.IniFile, QStringLiteral("/srv/kiosk/ZarnKiosk.ini"));
    EXPECT_EQ(layout.DatabaseFile, QStringLiteral("/srv/kiosk/Database/zarn.db"));
    // Exactly 1 means that something was read and that no key was read twice; 0 would mean the
    // reader was never used.
    EXPECT_EQ(ini.mostReadsOfOneKey(), 1);
}

TEST(SiteLayoutTest, TheFoldersToMakeLeaveOutTheOnesNotSet)
{
    IniValues ini;
    ini.set(QStringLiteral("ImgPath"), QStringLiteral("Images/"));
    ini.set(QStringLiteral("AppDownPath"), QStringLiteral("/downloads/app/"));
    const QStringList folders = SiteLayout::read(Site, ini.reader()).folders();
    EXPECT_TRUE(folders.contains(QStringLiteral("/srv/kiosk/Images/")));
    EXPECT_TRUE(folders.contains(QStringLiteral("/downloads/app/")));
    EXPECT_TRUE(folders.contains(Site)) << "an empty site folder key names the site folder";
    // AdvDownPath, for one, has no value here and stays empty; an empty name must not reach the
    // list of folders to make.
    EXPECT_FALSE(folders.contains(QString()));
}

} // namespace
