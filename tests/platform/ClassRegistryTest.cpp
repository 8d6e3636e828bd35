/*
 * Creates objects from class id strings through the registry, and checks that a known id gives a
 * working INI component and an unknown one gives null with an error text.
 */
#include "ini_component/ReadWriteINI.h"
#include "platform/ClassRegistry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

TEST(ClassRegistryTest, CreatesTheIniComponentByItsClassId)
{
    QString error;
    std::unique_ptr<_ReadWriteINI> ini(ClassRegistry::createAs<_ReadWriteINI>(
        QStringLiteral("{c176262b-0440-4dc9-a63d-469d62f47beb}"), &error));
    ASSERT_TRUE(ini) << error.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.ini"));
    // WriteINI() returns non-zero on success.
    EXPECT_NE(ini->WriteINI(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), file), 0);
    // Section and key are found regardless of case: S and k were written.
    EXPECT_EQ(ini->ReadINI(QStringLiteral("s"), QStringLiteral("K"), file), QStringLiteral("v"));
}

TEST(ClassRegistryTest, UnknownClassIdGivesNothing)
{
    QString error;
    EXPECT_EQ(ClassRegistry::create(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
