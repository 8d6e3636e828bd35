#pragma once

#include <QByteArray>
#include <QString>

// Runs the pending lines of the start-up command file ("UpSync.sys": lines of
// type|command|status) once, then archives them as "UpSync.bak" beside it.
// "SQL" lines run on the database; "CMD" lines start a program (argument
// vector, no shell, "%APATH%" = the program folder) without waiting for it.
// A line that ran is archived with "DONE"; a line that failed is archived
// with "FAILED" and an error entry, never as done.
void zarnRunCommand(const QString &path);

// One line of the start-up command file, as the file holds it.
struct StartupCommandLine
{
    enum class Kind { None, Sql, Command };

    Kind kind = Kind::None; // None: an empty or foreign line, or one already done
    QString command;        // decoded from the bank's code page, trimmed
    QByteArray typeField;   // the line's first two fields as they stood
    QByteArray commandField;
    bool isLine = false;    // it has at least two fields

    static StartupCommandLine parse(QByteArray line);
    // The line as the archive keeps it once run: its first two fields as they
    // stood and the outcome; empty for a line the archive does not keep.
    QByteArray archived(bool ran) const;
};
