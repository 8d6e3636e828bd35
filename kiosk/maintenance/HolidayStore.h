#pragma once

#include "kiosk/foundation/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The public holidays of table HOLIDAY, as the holiday calendar window reads
// and changes them. Each statement that reads or changes the table is
// logged with its values. Failures throw ZarnError (see MaintenanceStatements.h).
class HolidayStore
{
public:
    explicit HolidayStore(Database &conn) : m_conn(conn) { }

    // The holidays of the year as the table keeps them, in date order.
    QStringList holidaysOf(int year);
    // Whether the date is a holiday already.
    bool contains(const QDate &date);
    void add(const QDate &date);
    // Deletes the holiday kept as stored (a value holidaysOf gave).
    void remove(const QString &stored);

private:
    Database &m_conn;
};
