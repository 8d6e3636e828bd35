#pragma once

#include <QString>

// Runs the pending lines of the start-up command file ("UpSync.sys": lines of
// type|command|status) once, then archives them as "UpSync.bak" beside it.
// "SQL" lines run on the database; "CMD" lines start a program (argument
// vector, no shell, "%APATH%" = the program folder) without waiting for it.
// A line that ran is archived with "DONE"; a line that failed is archived
// with "FAILED" and an error entry, never as done.
void zarnRunCommand(const QString &path);
