/*
 * Decodes the raw query of a request, as a whole or as key and value pairs.
 */
#include "sim/hosts/HostRequest.h"

#include <QByteArrayList>

QByteArray HostRequest::decodedQuery() const
{
    return QByteArray::fromPercentEncoding(rawQuery);
}

QMap<QByteArray, QByteArray> HostRequest::queryItems() const
{
    QMap<QByteArray, QByteArray> items;
    for (const QByteArray &pair : rawQuery.split('&')) {
        // Pairs are cut before decoding, so an encoded "&" or "=" stays inside its value.
        // "servlet?filename=A%26B" gives the key "filename" with the value "A&B".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray key = QByteArray::fromPercentEncoding(pair.left(equals));
        const qsizetype question = key.lastIndexOf('?');
        if (question >= 0)
            key = key.mid(question + 1);
        if (!items.contains(key))
            items.insert(key, QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return items;
}
