#pragma once

#include <QString>

// A small file system of its own (tmpfs) mounted on a folder for the life of
// the object, which a test fills up to make the disk full the way a site
// meets it. Mounting needs root: tests skip when mounted() is false, with
// error() as the reason.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, int megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // Writes one file until the file system takes no more; false when it
    // could not be made full.
    bool fill();
    // Removes what fill() wrote.
    void makeRoom();

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
