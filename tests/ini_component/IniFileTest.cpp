/*
 * Runs IniFile against real files in a temporary folder and compares the results byte for byte. A
 * case puts raw bytes in the file or lets IniFile write them, then checks the values read or the
 * whole file afterwards. The fixture supplies the folder, the default path and the IniFile, and
 * googletest builds a new one for each test, so no case sees another's file. Writing and removing
 * calls report failure as 0, which is why the cases compare their results with 0.
 */
#include "ini_component/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("ZarnKiosk.ini")) const { return dir.filePath(name); }

    // Replaces the whole file, since WriteOnly alone truncates. The bytes go out without
    // translation, so the CR LF and LF in the literals reach IniFile as written. The local QFile
    // closes on return, which flushes the text before a test reads it.
    void writeText(const QByteArray &text)
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    // A file that cannot be opened gives an empty array, so a comparison with expected bytes then
    // fails instead of stopping the test.
    QByteArray readText() const
    {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    IniFile ini;
};

struct ReadCase
{
    const char *name;
    const char *section;
    const char *key;
    const char *expected;
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo)
{
    // The ImgPath line has blanks before the key, around the equals sign and after the value, and
    // must read as "Images\". The later [path] section matches PATH when case is ignored, so the
    // first case also proves that the first of two such sections wins.
    writeText("; comment line\r\n"
              "[PATH]\r\n"
              "  ImgPath =  Images\\ \r\n"
              "Empty=\r\n"
              "Quoted=\"Serial Printer\"\r\n"
              "\r\n"
              "[Printer]\n"
              "Printer Type=Serial Printer\n"
              "[path]\n"
              "ImgPath=second section of the same name is not read\n");
    const ReadCase cases[] = {
        { "trimmed value", "PATH", "ImgPath", "Images\\" },
        { "section and key any case", "path", "IMGPATH", "Images\\" },
        { "empty value", "PATH", "Empty", "" },
        { "missing key", "PATH", "Nothing", "" },
        { "missing section", "NOPE", "ImgPath", "" },
        { "quotes stripped", "PATH", "Quoted", "Serial Printer" },
        { "LF line ends and blanks in names", "Printer", "Printer Type", "Serial Printer" },
    };
    for (const ReadCase &c : cases) {
        EXPECT_EQ(ini.ReadINI(QString::fromLatin1(c.section), QString::fromLatin1(c.key), file()),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndCreatesNothing)
{
    // QString treats null and empty as equal, so this check does not tell a missing file from an
    // empty value.
    EXPECT_EQ(ini.ReadINI(QStringLiteral("PATH"), QStringLiteral("ImgPath"), file()), QString());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(IniFileTest, LongValuesAreCutTo1023Characters)
{
    // One value sits exactly on the limit and one a single character past it, so a limit that is
    // off by one either way fails.
    const QString exact(1023, QLatin1Char('a'));
    const QString longer(1024, QLatin1Char('b'));
    ASSERT_NE(ini.WriteINI(QStringLiteral("S"), QStringLiteral("exact"), exact, file()), 0);
    ASSERT_NE(ini.WriteINI(QStringLiteral("S"), QStringLiteral("longer"), longer, file()), 0);
    EXPECT_EQ(ini.ReadINI(QStringLiteral("S"), QStringLiteral("exact"), file()), exact);
    EXPECT_EQ(ini.ReadINI(QStringLiteral("S"), QStringLiteral("longer"), file()), longer.left(1023));
}

TEST_F(IniFileTest, WriteCreatesFileSectionAndKey)
{
    EXPECT_NE(ini.WriteINI(QStringLiteral("Printer"), QStringLiteral("Printer Type"),
                           QStringLiteral("USB Printer"), file()),
              0);
    EXPECT_EQ(readText(), QByteArray("[Printer]\r\nPrinter Type=USB Printer\r\n"));
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsOtherLines)
{
    writeText("; settings\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // Names match without regard to case: "a" finds [A], whose header stays, while the key line
    // takes the caller's spelling and becomes Y=20. A new key goes after the section's last filled
    // line, before the blank one, and a new section goes to the end of the file.
    ini.WriteINI(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("20"), file());
    ini.WriteINI(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"), file());
    ini.WriteINI(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"), file());
    EXPECT_EQ(readText(), QByteArray("; settings\r\n[A]\r\nx=1\r\nY=20\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n"));
}

// Thai names in the bank's code page, a byte the code page leaves undefined,
// LF and CR LF line ends and a last line without one.
const QByteArray ThaiName = QByteArray::fromHex("CAC1AAD2C2"); // "สมชาย"
// Must stay below ThaiName, because objects of one source file are initialised in the order they
// are defined.
const QByteArray EightBitFile = QByteArray("[BANK]\r\nName=") + ThaiName + "\r\nRaw=\x80\x9F\xDB\xFF\n"
    + "; " + ThaiName + " comment\n[Printer]\r\nPrinter Type=Serial Printer\r\nLast=" + ThaiName;

TEST_F(IniFileTest, WriteKeepsTheBytesOfEveryLineItDoesNotWrite)
{
    writeText(EightBitFile);
    ASSERT_NE(ini.WriteINI(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QStringLiteral("USB Printer"),
                           file()),
              0);
    // Only the one value is exchanged in the expected bytes, so a changed line end, comment or
    // undefined byte elsewhere fails the comparison.
    QByteArray expected = EightBitFile;
    expected.replace("Printer Type=Serial Printer", "Printer Type=USB Printer");
    EXPECT_EQ(readText(), expected);

    // A new key after a last line without a line end gives that line one.
    ASSERT_NE(ini.WriteINI(QStringLiteral("Printer"), QStringLiteral("New"), QStringLiteral("1"), file()), 0);
    EXPECT_EQ(readText(), expected + "\r\nNew=1\r\n");
    ASSERT_NE(ini.RemoveKey(QStringLiteral("Printer"), QStringLiteral("New"), file()), 0);
    // Removing the key takes its own line away but leaves the line end that the write had added to
    // the line before.
    EXPECT_EQ(readText(), expected + "\r\n");
}

TEST_F(IniFileTest, ValuesAreTextInTheBanksCodePage)
{
    writeText(EightBitFile);
    EXPECT_EQ(ini.ReadINI(QStringLiteral("BANK"), QStringLiteral("Name"), file()), QStringLiteral("สมชาย"));
    EXPECT_EQ(ini.ReadINI(QStringLiteral("Printer"), QStringLiteral("Last"), file()), QStringLiteral("สมชาย"));

    // Every byte read comes back as the same byte when written again.
    const QString raw = ini.ReadINI(QStringLiteral("BANK"), QStringLiteral("Raw"), file());
    ASSERT_NE(ini.WriteINI(QStringLiteral("BANK"), QStringLiteral("Copy"), raw, file()), 0);
    ASSERT_NE(ini.WriteINI(QStringLiteral("BANK"), QStringLiteral("Thai"), QStringLiteral("ไทย"), file()), 0);
    const QByteArray written = readText();
    // The comment line still belongs to [BANK], so the new key lands after it and before
    // [Printer]. It ends in CR LF although the line above ends in LF alone.
    EXPECT_TRUE(written.contains(" comment\nCopy=\x80\x9F\xDB\xFF\r\n")) << written.toHex().toStdString();
    EXPECT_TRUE(written.contains("\r\nThai=" + QByteArray::fromHex("E4B7C2") + "\r\n")) << written.toHex().toStdString();

    // A text the code page cannot hold is not written at all.
    for (const QString &foreign : { QStringLiteral("caf\u00E9"), QStringLiteral("\u4E2D") }) {
        EXPECT_EQ(ini.WriteINI(QStringLiteral("BANK"), QStringLiteral("Foreign"), foreign, file()), 0);
        EXPECT_EQ(ini.WriteINI(QStringLiteral("BANK"), foreign, QStringLiteral("1"), file()), 0);
    }
    EXPECT_EQ(readText(), written);
}

TEST_F(IniFileTest, RemovesKeysAndSections)
{
    writeText("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    EXPECT_NE(ini.RemoveKey(QStringLiteral("A"), QStringLiteral("x"), file()), 0);
    // Removing a section takes its header and its keys, and finds it in any case.
    EXPECT_NE(ini.RemoveSection(QStringLiteral("b"), file()), 0);
    EXPECT_EQ(readText(), QByteArray("[A]\r\ny=2\r\n"));
}

TEST_F(IniFileTest, WriteToAnUnwritableFolderReturnsZero)
{
    // The parent folders do not exist, and WriteINI must report that as 0.
    EXPECT_EQ(ini.WriteINI(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"),
                           dir.filePath(QStringLiteral("missing/folder/x.ini"))),
              0);
}

} // namespace
