#pragma once

#include <QString>

struct ErrorInfo;

// The uploader's own log: Logs/Jox<ddmmyyyy>_<n>.Log under its program
// folder, one "date time - text" line per entry. A file that has grown past
// RotationSize sends the following lines to the next number (0 again after
// 100). Writing never fails the caller: the folder is made when missing, and
// a line that still cannot be written is dropped.
class UploaderLog
{
public:
    static constexpr qint64 RotationSize = 1048576;
    static constexpr int LastSequence = 100;

    static UploaderLog &instance();

    // The program folder, ending in "/"; the log goes to its Logs sub-folder.
    void setProgramFolder(const QString &folder);
    QString folder() const;

    void write(const QString &text);
    // The file the last line went to (the one View Log opens).
    QString currentFileName() const { return m_currentFileName; }
    int sequence() const { return m_sequence; }
    // Tests start each case from number 0, as a program start does.
    void reset();

private:
    QString fileNameFor(int sequence) const;

    QString m_programFolder;
    QString m_currentFileName;
    int m_sequence = 0;
};

// Appends one line to the uploader's log.
void WriteUploadLog(const QString &text);

// The error entry of a trapped failure, written to the uploader's log. The
// first line (the upload's "Error Filename:") and the statement line come
// only when given.
void writeUploadErrorEntry(const ErrorInfo &error, const QString &procedure,
                           const QString &statement = QString(), const QString &firstLine = QString());
