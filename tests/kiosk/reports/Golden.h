#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Compares a report file with its golden copy in the source tree;
// ZARN_UPDATE_GOLDEN=1 writes the copy instead.
inline QByteArray goldenFile(const QString &name, const QByteArray &actual)
{
    const QString path = QStringLiteral(ZARN_REPORTS_GOLDEN "/") + name;
    if (qEnvironmentVariableIsSet("ZARN_UPDATE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
        return actual;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no golden file ") + path.toUtf8() + ">";
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
