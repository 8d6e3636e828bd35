#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Installation packages as a bank makes them: the 100-byte header with the
// scrambled key line, the payload, and the detached signature.
namespace PackageMaker {

// The header's first line for a key: its character codes joined by ".", in
// the program's scramble.
QByteArray keyLine(const QString &key);
// The line, CR LF, then blanks up to 100 bytes.
QByteArray header(const QString &key);
QByteArray package(const QString &key, const QByteArray &payload);

bool writeFile(const QString &path, const QByteArray &bytes);
// Writes the file and its signature made with the private key.
bool writeSigned(const QString &path, const QByteArray &bytes, const QString &privateKeyFile);

struct ArchiveEntry
{
    QString name;
    QByteArray data;
    bool link = false; // stored as a symbolic link to data
};
// A zip archive of the entries; an entry whose name ends in "/" is a folder.
QByteArray archive(const QList<ArchiveEntry> &entries);

} // namespace PackageMaker
