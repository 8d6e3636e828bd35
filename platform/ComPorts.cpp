/*
 * Looks up, stores and removes the device path of a COM port as a setting under a key such as
 * COM4.
 */
#include "platform/ComPorts.h"

#include "platform/RegistrySettings.h"

namespace {
QString keyFor(int comNumber)
{
    return QStringLiteral("COM") + QString::number(comNumber);
}
} // namespace

QString ComPorts::deviceFor(int comNumber)
{
    // COM1 gives /dev/ttyS0 and COM4 gives /dev/ttyS3; zero or a negative number also gives
    // /dev/ttyS0.
    const QString fallback = QStringLiteral("/dev/ttyS") + QString::number(qMax(0, comNumber - 1));
    const QString stored = RegistrySettings::GetSetting(AppName, Section, keyFor(comNumber)).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

void ComPorts::setDevice(int comNumber, const QString &devicePath)
{
    RegistrySettings::SaveSetting(AppName, Section, keyFor(comNumber), devicePath);
}

void ComPorts::forget(int comNumber)
{
    RegistrySettings::DeleteSetting(AppName, Section, keyFor(comNumber));
}
