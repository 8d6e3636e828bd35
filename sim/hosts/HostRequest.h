#pragma once

#include <QByteArray>
#include <QMap>

// One request as a simulated host saw it.
struct HostRequest
{
    QByteArray method;
    QByteArray path;     // before the first "?"
    QByteArray rawQuery; // after the first "?", as sent
    QByteArray body;

    // The query percent-decoded ("+" stays "+"), as 8-bit text.
    QByteArray decodedQuery() const;
    // key=value pairs of the query split at "&", decoded; for keys that
    // repeat, the first wins. A key may carry a leading "servlet?" part,
    // which is dropped.
    QMap<QByteArray, QByteArray> queryItems() const;
};
