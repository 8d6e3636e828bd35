/*
 * Checks that a stored device overrides the standard one for its COM number alone, and that
 * forgetting it brings the standard one back.
 */
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ComPortsTest, MapsAComNumberToItsStoredDeviceOrTheStandardOne)
{
    QTemporaryDir dir;
    const QString oldRoot = RegistrySettings::root();
    // Keeps the stored mapping out of the real settings; the old root returns at the end.
    RegistrySettings::setRoot(dir.path());

    EXPECT_EQ(ComPorts::deviceFor(4), QStringLiteral("/dev/ttyS3"));
    ComPorts::setDevice(4, QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(ComPorts::deviceFor(4), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(ComPorts::deviceFor(1), QStringLiteral("/dev/ttyS0"));
    ComPorts::forget(4);
    EXPECT_EQ(ComPorts::deviceFor(4), QStringLiteral("/dev/ttyS3"));

    RegistrySettings::setRoot(oldRoot);
}
