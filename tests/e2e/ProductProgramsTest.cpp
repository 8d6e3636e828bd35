#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

// The programs a site runs carry no way to kill themselves: the end-to-end
// tests cut the power through a plug-in of theirs, which the programs load
// only for a scripted customer.
TEST(ProductProgramsTest, NoProgramReadsAPowerCutSetting)
{
    for (const char *program : { "ZarnKiosk", "zarnUpload" }) {
        SCOPED_TRACE(program);
        QFile file(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(program));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("ZARN_KILL_POINT"));
    }
}
