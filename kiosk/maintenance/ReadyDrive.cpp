/*
 * Walks the reported drives and returns the first match; a ready drive with an empty path is
 * passed over.
 */
#include "kiosk/maintenance/ReadyDrive.h"

#include "platform/RemovableMedia.h"

QString FindReadyDrive(int driveType)
{
    for (const RemovableMedia::Drive &drive : RemovableMedia::instance().drives()) {
        if (drive.type == driveType && drive.ready && !drive.path.isEmpty())
            return drive.path;
    }
    return QString();
}
