#pragma once

#include <QString>

// A serial device's port as its settings keep it: the index of COM1 to COM6
// under a key of the device's own. A stored value that names none of them
// gives the device's default port, with a warning line.
class StoredComPort
{
public:
    static constexpr int PortCount = 6; // COM1 .. COM6

    // deviceName opens the warning line ("BarCode", "Card Reader").
    StoredComPort(const QString &appName, const QString &key, int defaultIndex, const QString &deviceName);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    void load(const QString &section);
    void save(const QString &section) const;
    // The device file of COM(index + 1).
    QString device() const;

private:
    const QString m_appName;
    const QString m_key;
    const int m_defaultIndex;
    const QString m_deviceName;
    int m_index;
};
