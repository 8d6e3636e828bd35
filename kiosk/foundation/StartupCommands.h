#pragma once

#include <QString>

// Runs the pending lines of the start-up command file.
void zarnRunCommand(const QString &file);
