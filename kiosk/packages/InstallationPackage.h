#pragma once

#include <QString>

// An installation package: a 100-byte header whose first line holds the
// package password in the program's scramble (a list of character codes
// joined by "."), then the payload byte for byte. The loading windows check
// the typed transaction key against the header and split the package into
// the header file "Licence.dat" and the payload file in their working folder.
// Each kind of package has its own file names.
class InstallationPackage
{
public:
    struct Names
    {
        QString package; // on the medium or in the download folder
        QString payload; // split off into the working folder
        bool payloadRuns = false; // the payload is a program (its file may be run)
    };
    static const Names
        Advertisements; // "Zarnadvs.zip", "Zarnadvs.exe": an archive of advertisement files
    static const Names Program; // "ZarnUpd.zip", "ZarnUpd.exe": the installer of a program version

    static constexpr int HeaderSize = 100;
    static inline const QString HeaderFileName = QStringLiteral("Licence.dat");

    // workFolder: the private folder the header file is written to.
    InstallationPackage(const Names &names, const QString &workFolder);

    const Names &names() const { return m_names; }

    // Copies the package's header (zero bytes after the end of a shorter
    // package) to the header file; its path, or "" when the package is
    // missing or empty or the copy failed.
    QString GetPassFile(const QString &ZFile) const;
    // True when the password of the header file equals the typed key (blanks
    // around either do not count, letter case does). The comparison takes
    // the same time wherever the texts differ. headerPath comes back trimmed.
    bool ValidatePassword(const QString &typedKey, QString &headerPath) const;
    // "75.101" -> "Ke": each piece a character code; a piece that is not a
    // code from 0 to 255 is skipped.
    static QString DecodeCharCodes(const QString &text);
    // Splits the package found in sourceFolder into the header file and the
    // payload file in destFolder; true when both were written and neither is
    // empty.
    bool Unzip(const QString &sourceFolder, const QString &destFolder) const;

private:
    Names m_names;
    QString m_workFolder;
};
