#pragma once

#include <QString>
#include <QStringList>

// Copies to the machine's removable medium (the "floppy disk" of the
// supervisor's messages): the first removable drive that RemovableMedia
// reports, ready and writable.
namespace DisketteCopy {

// Type code of a removable drive for FindFreeDrive.
constexpr int RemovableDrive = 1;

struct FilesSize
{
    qint64 size = 0;
    // At least one of the files exists (a file of length 0 counts).
    bool found = false;
};

// The total length of those of the files that exist as regular files,
// whatever their permissions.
FilesSize GetFilesSize(const QStringList &files);

// The supervisor's dialogue for one set of files (one file, or the image
// files of one cheque): the readiness prompt, the size and room checks, the
// copy to the medium's root, a retry question after every failed attempt,
// and afterwards the check that every copied file reads back from the
// medium as its source. The messages name the files as source. True when
// the files are on the medium.
bool BackupFileToFloppy(const QStringList &files, const QString &source);

// The readiness prompt of the management-information copies: true for OK.
bool askMediumInserted(const QString &text);
// Finds the medium with room for size bytes; otherwise shows why not (not
// enough room, no medium or not ready) and gives an empty path.
QString findMedium(qint64 size);
// "Do you want to retry?": true for Retry.
bool askRetry();
// Copies each file to the medium's root (MediumCopy), asking first before a
// file of the same name there is replaced when askBeforeReplacing. True only
// when every copy is on the medium whole; a failed copy does not stop the
// others.
bool copyToMedium(const QStringList &files, const QString &drivePath, bool askBeforeReplacing);
// The completion message.
void showBackupComplete();

} // namespace DisketteCopy
