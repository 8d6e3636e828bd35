/*
 * Keeps a serial device's port as a zero-based index, reads and writes it through
 * RegistrySettings, and turns it into a device name. The index starts at the default, so device()
 * has an answer before load() has run.
 */
#include "kiosk/devices/StoredComPort.h"

#include "kiosk/foundation/frmLogger.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"

StoredComPort::StoredComPort(const QString &appName, const QString &key, int defaultIndex, const QString &deviceName)
    : m_appName(appName), m_key(key), m_defaultIndex(defaultIndex), m_deviceName(deviceName), m_index(defaultIndex)
{
}

void StoredComPort::load(const QString &section)
{
    const QString stored = RegistrySettings::GetSetting(m_appName, section, m_key, QString::number(m_defaultIndex));
    bool ok = false;
    const int index = stored.trimmed().toInt(&ok);
    // Text that is no number fails as well as one out of range: 5 is taken as COM6, 6 falls back
    // to the default.
    if (ok && index >= 0 && index < PortCount) {
        m_index = index;
        return;
    }
    frmLogger::instance().Warn(m_deviceName + QStringLiteral(": stored port \"") + stored
                               + QStringLiteral("\" is not one of COM1 to COM6, using COM")
                               + QString::number(m_defaultIndex + 1));
    m_index = m_defaultIndex;
}

void StoredComPort::save(const QString &section) const
{
    RegistrySettings::SaveSetting(m_appName, section, m_key, QString::number(m_index));
}

QString StoredComPort::device() const
{
    return ComPorts::deviceFor(m_index + 1);
}
