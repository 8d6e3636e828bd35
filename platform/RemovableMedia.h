#pragma once

#include <QList>
#include <QString>

// The machine's drives as the backup and copy functions see them: type codes
// 1 removable, 2 fixed, 3 network, 4 CD-ROM, 5 RAM disk. The system form
// reads the mounted volumes and the removable block devices; tests install a
// folder-backed fake.
class RemovableMedia
{
public:
    struct Drive
    {
        int type = 0;
        QString path; // where it is mounted; empty when not ready
        bool ready = false;
        qint64 availableBytes = 0;
    };

    virtual ~RemovableMedia() = default;
    virtual QList<Drive> drives() const = 0;

    static RemovableMedia &instance();
    // Installs a source for the whole program; nullptr restores the system one.
    static void setInstance(RemovableMedia *media);

    // Whether a removable volume is mounted, ready and writable at the path
    // now: a medium taken out leaves its mount point a bare folder of the
    // machine's own disk.
    static bool isMountedRemovable(const QString &path);
};

class SystemRemovableMedia : public RemovableMedia
{
public:
    QList<Drive> drives() const override;
};
