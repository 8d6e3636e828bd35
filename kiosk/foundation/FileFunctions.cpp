#include "kiosk/foundation/FileFunctions.h"

#include <QDir>

bool CreateFolderTree(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}
