#include "tools/site/SiteBuilder.h"

#include "ini_component/CodePage.h"
#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/cards/CardKeyCheck.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "platform/SiteFolder.h"
#include "platform/SiteLayout.h"
#include "tools/certs/TestCertificates.h"
#include "tools/certs/TestPackageSigning.h"
#include "tools/site/FirstVersion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The kiosk reaches the demo's scanner simulator (scanner-sim) on its
// default port.
void writeScannerLinkSettings(const QString &site)
{
    QSettings scanner(site + QStringLiteral("config/frmDAV.conf"), QSettings::NativeFormat);
    scanner.setValue(QStringLiteral("Link Settings/Socket address"), QStringLiteral("127.0.0.1:9023"));
    // The receipt prints each cheque's dithered front image.
    scanner.setValue(QStringLiteral("StartUp Settings/Save Front Dithering"), QStringLiteral("1"));
}

// The receipt printers' label files and cheque image masks go into the image
// folder, the USB printer's receipt pictures into the program folder's "bmp"
// folder, and the plain-paper serial printer's placeholder pictures into the
// image folder under the exact names it prints.
bool copyPrinterFiles(const QString &site, const QString &imgPath, QString *error)
{
    const QString bmpPath = site + QStringLiteral("bmp/");
    QDir().mkpath(imgPath);
    QDir().mkpath(bmpPath);
    // Resource under data/printerfiles/, target folder, name in the folder.
    const struct { const char *resource; QString folder; const char *name; } files[] = {
        { "ChiCas.txt", imgPath, "ChiCas.txt" },
        { "ThaiCas.txt", imgPath, "ThaiCas.txt" },
        { "ChiCasNotch.txt", imgPath, "ChiCasNotch.txt" },
        { "blurusb.bmp", imgPath, "blurusb.bmp" },
        { "blurcom.bmp", imgPath, "blurcom.bmp" },
        { "headEn.bmp", bmpPath, "headEn.bmp" },
        { "ETailnote.bmp", bmpPath, "ETailnote.bmp" },
        { "CTailnote.bmp", bmpPath, "CTailnote.bmp" },
        { "plainpaper/HeadEn.bmp", imgPath, "HeadEn.bmp" },
        { "plainpaper/HeadCh.bmp", imgPath, "HeadCh.bmp" },
        { "plainpaper/drawline.bmp", imgPath, "drawline.bmp" },
        { "plainpaper/Head.bmp", imgPath, "Head.bmp" },
        { "ETailnote.bmp", imgPath, "ETailnote.bmp" },
        { "CTailnote.bmp", imgPath, "CTailnote.bmp" },
    };
    for (const auto &file : files) {
        const QString target = file.folder + QString::fromLatin1(file.name);
        if (!QFile::copy(QStringLiteral(":/data/printerfiles/") + QString::fromLatin1(file.resource), target))
            return fail(error, QStringLiteral("Cannot write ") + target);
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    return true;
}

// The version carries the date the new database records for the program,
// so that the version list and SYSTEM_PARAM agree from the start.
bool layOutFirstVersion(const SiteLayout &layout, const QString &programFolder, QString *error)
{
    Database db;
    QString dbError;
    if (!db.openAsStored(layout.DatabaseFile, &dbError))
        return fail(error, QStringLiteral("Cannot open the database: ") + dbError);
    const Recordset date = db.query(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM"));
    if (date.isFailed())
        return fail(error, QStringLiteral("Cannot read the program date: ") + date.error());
    const QString programDate = date.field(0).toString();
    db.close();
    return FirstVersion::layOut(ProgramVersions::ofSite(layout), QStringLiteral(ZARN_VERSION), programDate, Database::SchemaVersion, programFolder, error);
}

} // namespace

bool SiteBuilder::installScreens(const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    QDirIterator screens(QStringLiteral(":/screens"), QDir::Files);
    while (screens.hasNext()) {
        const QFileInfo screen(screens.next());
        const QString target = folder + screen.fileName();
        QFile::remove(target);
        if (!QFile::copy(screen.filePath(), target))
            return fail(error, QStringLiteral("Cannot write ") + target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

bool SiteBuilder::init(
    const QString &folder, QString *error, const QString &programFolder, SigningKey signingKey)
{
    const QString site = withTrailingSlash(QDir(folder).absolutePath());
    const QString iniFile = SiteLayout::iniFileIn(site);
    if (QFileInfo::exists(iniFile))
        return fail(error, QStringLiteral("A site exists already in ") + site);
    if (!QDir().mkpath(site))
        return fail(error, QStringLiteral("Cannot create ") + site);

    QFile defaults(QStringLiteral(":/data/ZarnKiosk.ini"));
    if (!defaults.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("The default INI file is missing from the program"));
    QString iniText = QString::fromUtf8(defaults.readAll());
    iniText.replace(QStringLiteral("%SITE%"), site);
    // The INI file is 8-bit text in the bank's code page.
    QByteArray iniBytes;
    if (!CodePage::fromUnicode(iniText, &iniBytes))
        return fail(error, QStringLiteral("The site folder's name cannot be written in the INI file's code page: ") + site);
    QFile out(iniFile);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write ") + iniFile);
    out.write(iniBytes);
    out.close();

    IniFile ini;
    const SiteLayout layout = SiteLayout::read(site, [&](const QString &section, const QString &key) {
        return ini.ReadINI(section, key, iniFile);
    });
    for (const QString &path : layout.folders()) {
        if (!QDir().mkpath(path))
            return fail(error, QStringLiteral("Cannot create ") + path);
    }
    QDir().mkpath(site + QStringLiteral("config"));
    writeScannerLinkSettings(site);

    QString dbError;
    if (!Database::createFromSchema(layout.DatabaseFile, &dbError))
        return fail(error, QStringLiteral("Cannot create the database: ") + dbError);

    if (!installScreens(layout.ScreenPath, error))
        return false;

    // The links' certificate store, and the host certificates the Tesk and
    // Jox simulators of this site serve (the INI host settings point at them).
    QString certError;
    if (!TestCertificates::create(site + QStringLiteral("Certs"), &certError))
        return fail(error, QStringLiteral("Cannot create the certificates: ") + certError);

    // The key the kiosk checks packages against; tests and the demo sign
    // their packages with the private half.
    if (signingKey == SigningKey::Test && !TestPackageSigning::create(site + QStringLiteral("Certs"), &certError))
        return fail(error, certError);

    QString copyError;
    if (!copyPrinterFiles(site, layout.ImgPath, &copyError))
        return fail(error, copyError);

    const QString keyFile = site + normalisePath(ini.ReadINI(QStringLiteral("CARDKEY"), QStringLiteral("KeyFile"), iniFile));
    QString keyError;
    QString keyCheck;
    if (!QDir().mkpath(QFileInfo(keyFile).absolutePath()) || !CardKeys::createKeyFile(keyFile, &keyError, &keyCheck))
        return fail(error, QStringLiteral("Cannot create the card key: ") + keyError);
    {
        // The database knows its key from the start.
        Database db;
        if (!db.openAsStored(layout.DatabaseFile, &keyError) || !CardKeyCheck::record(db, keyCheck, &keyError))
            return fail(error, QStringLiteral("Cannot keep the card key's check value: ") + keyError);
    }

    if (!programFolder.isEmpty() && !layOutFirstVersion(layout, programFolder, error))
        return false;

    // Customer data lives all over the site (database, logs, journal,
    // images, batches, receipts, reports): none of it for other users.
    if (!restrictTreeToOwner(site))
        return fail(error, QStringLiteral("Cannot make the site readable by its owner only: ") + site);
    return true;
}
