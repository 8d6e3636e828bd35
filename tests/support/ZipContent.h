#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The entries of a zip archive by name; empty when it is no zip.
QMap<QString, QByteArray> zipContent(const QString &fileName);
// The same for an archive in memory (an upload's body).
QMap<QString, QByteArray> zipContentOf(const QByteArray &zip);
