/*
 * Follows an installation package through its steps: the signature check that copies it to the
 * work folder, the split into a 100-byte header and the payload, and the comparison of a typed key
 * with the header. The fixture gives each test its own source, work and key folders and a newly
 * created key pair, so nothing carries over between tests. Within a test the cases of a table
 * share these folders, and each case has to put its own input in place. Results are read back from
 * disk and compared byte by byte.
 */
#include "kiosk/packages/InstallationPackage.h"
#include "PackageMaker.h"
#include "kiosk/packages/PackageSignature.h"
#include "tools/certs/TestPackageSigning.h"
#include "tests/support/LogRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns no bytes for an empty file and also for one that cannot be opened.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PackageFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // missing folder or key.
        ASSERT_TRUE(source.isValid() && work.isValid() && keys.isValid());
        ASSERT_TRUE(TestPackageSigning::create(keys.path()));
    }

    QString sourceFile(const QString &name) const { return source.filePath(name); }
    QString privateKey() const { return TestPackageSigning::privateKeyPath(keys.path()); }
    QString publicKey() const { return TestPackageSigning::publicKeyPath(keys.path()); }

    QTemporaryDir source;
    QTemporaryDir work;
    QTemporaryDir keys;
    // Must stay declared after work: members are initialised in the order of their declaration,
    // and this one takes work.path().
    InstallationPackage package { InstallationPackage::Program, work.path() };
    LogRecorder log;
};

TEST(InstallationPackageCodes, CharacterCodesBecomeTheirCharacters)
{
    EXPECT_EQ(InstallationPackage::DecodeCharCodes(QStringLiteral("75.101.108.118")),
        QStringLiteral("Kelv"));
    // What is not a code from 0 to 255 is skipped.
    EXPECT_EQ(InstallationPackage::DecodeCharCodes(QStringLiteral("65.x.66.300.-1..67")),
        QStringLiteral("ABC"));
    EXPECT_EQ(InstallationPackage::DecodeCharCodes(QString()), QString());
}

TEST_F(PackageFolders, TheSplitKeepsThePayloadToTheByte)
{
    struct Case
    {
        int packageBytes;
        bool split;
        int headerBytesFromPackage;
        int payloadBytes;
    };
    // Up to 100 bytes there is only a header and Unzip() returns false. 350 bytes give 100 of
    // header and 250 of payload. The last payload has 65,543 bytes, 7 more than 64 KiB, so a copy
    // made in blocks of that size or a smaller power of two must also handle a partly filled last
    // block.
    const Case cases[] = {
        { 100, false, 100, 0 },
        { 40, false, 40, 0 },
        { 350, true, 100, 250 },
        { 100 + 64 * 1024 + 7, true, 100, 64 * 1024 + 7 },
    };
    for (const Case &c : cases) {
        QByteArray bytes(c.packageBytes, '\0');
        // Neighbouring bytes differ in this repeating alphabet, so a byte lost or moved at the cut
        // shows up in the comparison.
        for (int i = 0; i < c.packageBytes; ++i)
            bytes[i] = char('a' + i % 26);
        ASSERT_TRUE(PackageMaker::writeFile(sourceFile(QStringLiteral("ZarnUpd.zip")), bytes));
        EXPECT_EQ(package.Unzip(source.path(), work.path()), c.split) << c.packageBytes;
        const QByteArray header = contentOf(work.filePath(QStringLiteral("Licence.dat")));
        // A short package's header is padded with zero bytes.
        EXPECT_EQ(header,
            bytes.left(c.headerBytesFromPackage) + QByteArray(100 - c.headerBytesFromPackage, '\0'))
            << c.packageBytes;
        // For a package of 100 bytes or fewer mid(100) is empty, so the payload is expected to be
        // empty there.
        EXPECT_EQ(contentOf(work.filePath(QStringLiteral("ZarnUpd.exe"))), bytes.mid(100))
            << c.packageBytes;
        EXPECT_EQ(QFileInfo(work.filePath(QStringLiteral("ZarnUpd.exe"))).size(), c.payloadBytes)
            << c.packageBytes;
        // GetPassFile() fetches the header alone and puts it under the same name in the work
        // folder. Its content must equal what Unzip() wrote, including the 60 zero bytes after a
        // 40-byte package.
        EXPECT_EQ(package.GetPassFile(sourceFile(QStringLiteral("ZarnUpd.zip"))),
            work.filePath(QStringLiteral("Licence.dat")));
        EXPECT_EQ(contentOf(work.filePath(QStringLiteral("Licence.dat"))), header)
            << c.packageBytes;
    }
    // Looks at the payload of the last case, which is still in the work folder. Without the
    // execute permission it could not be started as a program.
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("ZarnUpd.exe"))).isExecutable());
    EXPECT_EQ(package.GetPassFile(sourceFile(QStringLiteral("NoSuch.zip"))), QString());
}

TEST_F(PackageFolders, TheKeyMatchesTheHeadersPasswordOnly)
{
    const QString key = QStringLiteral("Ab12Cd34");
    const QByteArray line = PackageMaker::keyLine(key);
    struct Case
    {
        const char *name;
        QByteArray header;
        QString typed;
        bool matches;
    };
    // Blanks around the typed key and around the stored line do not count, while letter case and
    // length do. The line ends at the line break, or at the end of the header if there is none.
    // Zero bytes are not blanks: left after the stored line, they make it differ from the key. A
    // header that begins with a line break has an empty first line, which the key does not match.
    const Case cases[] = {
        { "the key", PackageMaker::header(key), key, true },
        { "blanks around the typed key", PackageMaker::header(key), QStringLiteral("  Ab12Cd34 "),
            true },
        { "another letter case", PackageMaker::header(key), QStringLiteral("AB12CD34"), false },
        { "another key", PackageMaker::header(key), QStringLiteral("Ab12Cd35"), false },
        { "a longer key", PackageMaker::header(key), QStringLiteral("Ab12Cd345"), false },
        { "no key", PackageMaker::header(key), QString(), false },
        { "a header without a line end", line + QByteArray(100 - line.size(), ' '), key, true },
        { "blanks before the stored line", QByteArray("   ") + line + "\r\n", key, true },
        { "a line end only", QByteArray("\r\n") + QByteArray(98, ' '), key, false },
        { "zero bytes after the line", line + QByteArray(100 - line.size(), '\0'), key, false },
    };
    const QString headerFile = work.filePath(QStringLiteral("Licence.dat"));
    for (const Case &c : cases) {
        ASSERT_TRUE(PackageMaker::writeFile(headerFile, c.header));
        // The path is passed by reference with a blank on each side, and ValidatePassword() trims
        // it in place, as the comparison after the call shows.
        QString path = QStringLiteral(" ") + headerFile + QStringLiteral(" ");
        EXPECT_EQ(package.ValidatePassword(c.typed, path), c.matches) << c.name;
        EXPECT_EQ(path, headerFile) << c.name;
    }
    QString missing = work.filePath(QStringLiteral("NoSuch.dat"));
    EXPECT_FALSE(package.ValidatePassword(key, missing));
    QString empty;
    EXPECT_FALSE(package.ValidatePassword(key, empty));
    // A missing file and an empty path are ordinary refusals: they return false and leave no error
    // entry.
    EXPECT_FALSE(log.contains(QStringLiteral("Procedure: ValidatePassword")));
}

TEST_F(PackageFolders, ASignedPackageIsCopiedAsItIs)
{
    const QByteArray bytes
        = PackageMaker::package(QStringLiteral("Ab12Cd34"), QByteArray(5000, 'x'));
    ASSERT_TRUE(
        PackageMaker::writeSigned(sourceFile(QStringLiteral("ZarnUpd.zip")), bytes, privateKey()));
    QString staged;
    QString problem;
    ASSERT_TRUE(PackageSignature::stageVerified(
        sourceFile(QStringLiteral("ZarnUpd.zip")), work.path(), publicKey(), &staged, &problem))
        << problem.toStdString();
    // The copy keeps the package's file name, and its path comes back through the output argument.
    EXPECT_EQ(staged, work.filePath(QStringLiteral("ZarnUpd.zip")));
    EXPECT_EQ(contentOf(staged), bytes);
}

TEST_F(PackageFolders, APackageThatIsNotSignedByThePinnedKeyLeavesNoFile)
{
    const QString packageFile = sourceFile(QStringLiteral("ZarnUpd.zip"));
    const QByteArray bytes
        = PackageMaker::package(QStringLiteral("Ab12Cd34"), QByteArray(5000, 'x'));
    // A second, complete key pair yields a well-formed signature that merely belongs to another
    // key.
    QTemporaryDir otherKeys;
    ASSERT_TRUE(TestPackageSigning::create(otherKeys.path()));

    struct Case
    {
        const char *name;
        // Run inside the loop, just before its case is checked. Package and signature files stay
        // in the source folder from case to case, so each step has to replace or remove whatever
        // would otherwise be left from the one before.
        std::function<void()> prepare;
        QString key;
    };
    const Case cases[] = {
        { "a flipped byte",
            [&] {
                PackageMaker::writeSigned(packageFile, bytes, privateKey());
                QByteArray flipped = bytes;
                // Changes the lowest bit of one byte in the payload. Only the package is written
                // again, so the signature next to it still belongs to the unchanged bytes.
                flipped[3000] = char(flipped[3000] ^ 1);
                PackageMaker::writeFile(packageFile, flipped);
            },
            publicKey() },
        { "no signature",
            [&] {
                PackageMaker::writeFile(packageFile, bytes);
                // The previous case left a signature here, so writing the package alone would not
                // give an unsigned one.
                QFile::remove(packageFile + QStringLiteral(".sig"));
            },
            publicKey() },
        { "another signer",
            [&] {
                PackageMaker::writeSigned(
                    packageFile, bytes, TestPackageSigning::privateKeyPath(otherKeys.path()));
            },
            publicKey() },
        { "a garbled signature",
            [&] {
                PackageMaker::writeFile(packageFile, bytes);
                PackageMaker::writeFile(packageFile + QStringLiteral(".sig"), "not a signature");
            },
            publicKey() },
        { "no pinned key", [&] { PackageMaker::writeSigned(packageFile, bytes, privateKey()); },
            work.filePath(QStringLiteral("no-key.pem")) },
    };
    for (const Case &c : cases) {
        c.prepare();
        QString staged;
        QString problem;
        EXPECT_FALSE(
            PackageSignature::stageVerified(packageFile, work.path(), c.key, &staged, &problem))
            << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
        // The work folder is shared by the cases, so a file left by one refusal would also fail
        // the cases after it.
        EXPECT_TRUE(QDir(work.path()).isEmpty()) << c.name;
    }
}

} // namespace
