#include "ini_component/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("ZarnKiosk.ini")) const { return dir.filePath(name); }

    void writeText(const QByteArray &text)
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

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
    EXPECT_EQ(ini.ReadINI(QStringLiteral("PATH"), QStringLiteral("ImgPath"), file()), QString());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(IniFileTest, LongValuesAreCutTo1023Characters)
{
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
    ini.WriteINI(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("20"), file());
    ini.WriteINI(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"), file());
    ini.WriteINI(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"), file());
    EXPECT_EQ(readText(), QByteArray("; settings\r\n[A]\r\nx=1\r\nY=20\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n"));
}

TEST_F(IniFileTest, RemovesKeysAndSections)
{
    writeText("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    EXPECT_NE(ini.RemoveKey(QStringLiteral("A"), QStringLiteral("x"), file()), 0);
    EXPECT_NE(ini.RemoveSection(QStringLiteral("b"), file()), 0);
    EXPECT_EQ(readText(), QByteArray("[A]\r\ny=2\r\n"));
}

TEST_F(IniFileTest, WriteToAnUnwritableFolderReturnsZero)
{
    EXPECT_EQ(ini.WriteINI(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"),
                           dir.filePath(QStringLiteral("missing/folder/x.ini"))),
              0);
}

} // namespace
