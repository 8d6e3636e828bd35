#include "kiosk/foundation/IniFileCheck.h"

#include "ini_component/IniFile.h"

#include <QFile>

namespace {

struct RequiredSection
{
    QString name;
    QStringList keys;
    // Whether an empty value is as bad as none.
    bool valuesRequired = false;
};

// Every section the programs read and the keys they cannot do without. Left
// out: keys with a meaning of their own when missing (the supervisor card
// list, whose default list then applies, the code line's lists of lengths,
// the account files' code page), the printer keys of the notch-paper
// printer alone (but its label file key, for a site that uses it: see
// dependentKeys), and the sections of the operator's tools and the screen.
const QList<RequiredSection> &requiredSections()
{
    static const QStringList joxKeys { "HostName", "Method", "PortNo", "ObjectUrl", "BankBranchTableServlet",
                                       "SorterGroupServlet", "XactCodeServlet", "ChequeDepositServlet",
                                       "LinkTestServlet" };
    static const QList<RequiredSection> sections {
        { "PATH",
          { "ImgPath", "LogPath", "OcxPath", "InstallPath", "ReportPath", "ScreenPath", "ChqImgPath", "TempPicPath",
            "AdsPath", "DBPath", "JoxReadyPath", "JoxDonePath", "JoxParamsPath", "AppDownPath", "AdvDownPath",
            "GenTiffPath", "accInfoFolder", "TempReconPath", "VellChequeMark", "ZarnBackupPath" } },
        { "Scheduler", { "DownDay", "DownTime" } },
        { "CONNECTION", { "Database" } },
        { "CUTOFF", { "CutOffHour", "CutOffMinute" }, true },
        { "SUPERVISOR", { "CNumber", "CExpiry" }, true },
        { "LENGTH", { "CIF_CREDIT_CARD", "HUB_ATM", "MAESTRO", "BIN_LENGTH", "AccountNumberLength" }, true },
        { "MICRCODELINE", { "BankCodeLength", "AccountNumberLength", "ChequeTypeLength" }, true },
        { "THAI_DAT", { "WakeUpHour", "WakeUpMinute" }, true },
        { "CARDKEY", { "KeyFile" } },
        { "Printer", { "Printer Type", "txtChiCas", "txtThaiCas" } },
        { "TESKPARAMS", { "HostName", "Method", "PortNo", "ObjectUrl" }, true },
        { "JOXPARAMSKELV", joxKeys, true },
        { "JOXPARAMSVOSK", joxKeys, true },
    };
    return sections;
}

// Keys a site needs only when one of its settings names the device that
// reads them: the notch-paper printer's label file, which sites set up
// before that printer existed do not have.
struct DependentKey
{
    QString section;
    QString key;
    QString whenKey;
    QString whenValue;
};

const QList<DependentKey> &dependentKeys()
{
    static const QList<DependentKey> keys {
        { "Printer", "txtChiCasNotch", "Printer Type", "USB Notch Printer" },
    };
    return keys;
}

} // namespace

bool IniFileCheck::isText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    for (const char c : bytes) {
        if (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

QStringList IniFileCheck::missing(const QString &fileName)
{
    const QHash<QString, QSet<QString>> outline = IniFile::Outline(fileName);
    QStringList lacking;
    for (const RequiredSection &section : requiredSections()) {
        const auto found = outline.constFind(section.name.toCaseFolded());
        if (found == outline.cend()) {
            lacking << QLatin1Char('[') + section.name + QLatin1Char(']');
            continue;
        }
        for (const QString &key : section.keys) {
            if (!found->contains(key.toCaseFolded()))
                lacking << QLatin1Char('[') + section.name + QStringLiteral("] ") + key;
        }
    }
    IniFile ini;
    for (const DependentKey &dependent : dependentKeys()) {
        const auto found = outline.constFind(dependent.section.toCaseFolded());
        if (found == outline.cend() || found->contains(dependent.key.toCaseFolded()))
            continue;
        if (ini.ReadINI(dependent.section, dependent.whenKey, fileName).trimmed()
            == dependent.whenValue)
            lacking << QLatin1Char('[') + dependent.section + QStringLiteral("] ") + dependent.key;
    }
    return lacking;
}

QStringList IniFileCheck::empty(const QString &fileName)
{
    IniFile ini;
    QStringList blank;
    for (const RequiredSection &section : requiredSections()) {
        if (!section.valuesRequired)
            continue;
        for (const QString &key : section.keys) {
            if (ini.ReadINI(section.name, key, fileName).trimmed().isEmpty())
                blank << QLatin1Char('[') + section.name + QStringLiteral("] ") + key;
        }
    }
    return blank;
}
