#pragma once

#include "kiosk/foundation/Database.h"

#include <QList>
#include <QString>
#include <QVariant>

// The advertisement sequence of table PROMO_SEQ, as the sequence window and
// the advertisement loading read and change it. Failures throw ZarnError
// (see MaintenanceStatements.h).
class PromoSequenceStore
{
public:
    // A position as stored: its INDEX (whatever the column holds) and its screen number.
    struct Position
    {
        QVariant index;
        QString screenNo;
    };
    // A position's new screen number and advertisement file.
    struct Entry
    {
        QString screenNo;
        QString file;
    };

    // A row as stored, to be put back as it was.
    struct Row
    {
        QVariant index;
        QVariant screenNo;
        QVariant file;
    };

    explicit PromoSequenceStore(Database &conn) : m_conn(conn) { }

    // Every row, by machine and position.
    QList<Position> positions();
    // Entry i goes to position i + 1; every position is written, or none.
    void write(const QList<Entry> &entries);
    // Every position empty ("00", no file).
    void clear();
    QList<Row> rows();
    // Every row by INDEX, as the advertisement window plays them. Empty when
    // the table is empty or cannot be read: the failure is logged and nothing
    // is thrown, so the kiosk goes on without advertisements.
    QList<Row> playOrder();
    // Every row back as rows() read it, all or none.
    void restore(const QList<Row> &rows);

private:
    Database &m_conn;
};
