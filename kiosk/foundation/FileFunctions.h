#pragma once

#include <QString>

// Creates every missing folder of the path; true when the folder exists after.
bool CreateFolderTree(const QString &path);
