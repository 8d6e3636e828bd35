#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

// Parameter files of the image host and what the tests read back.
namespace JoxTestFiles {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int rowCount(const QString &table)
{
    const Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rows.hasRows() ? rows.field(0).toInt() : -1;
}

// The exception codes written to the event log, oldest first.
inline QStringList exceptionCodes()
{
    QStringList codes;
    Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"));
    for (; !rows.atEnd(); rows.MoveNext())
        codes << rows.field(0).toString();
    return codes;
}

inline QByteArray trailer(qint64 count, qint64 sum)
{
    return "JOX" + QByteArray(13, ' ') + QByteArray::number(count).rightJustified(7, '0')
        + QByteArray::number(sum).rightJustified(15, '0');
}

// A file of a header, the detail lines and a trailer of count and sum.
inline QByteArray tableFile(const QList<QByteArray> &details, qint64 count, qint64 sum)
{
    QByteArray file = "HEADER 20260305\r\n";
    for (const QByteArray &line : details)
        file += line + "\r\n";
    file += trailer(count, sum) + "\r\n";
    return file;
}

// A sorter-group first line: prefix, range and current number.
inline QByteArray sorterGroupLine(const QByteArray &prefix, int lowest, int highest, int current)
{
    auto seven = [](int n) { return QByteArray::number(n).rightJustified(7, '0'); };
    return "SRTGRP0001" + prefix + seven(lowest) + seven(highest) + seven(current) + "\r\n";
}

} // namespace JoxTestFiles
