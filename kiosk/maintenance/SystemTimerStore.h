#pragma once

#include "kiosk/foundation/Database.h"

#include <QList>
#include <QPair>
#include <QString>

// The time-outs of SYSTEM_TIMER that the system parameters window shows and
// sets: the scanner's 100C (cheque left in the output slot) and 100D (cheque
// left in the feeder). Reading and writing throw ZarnError when the database
// fails (see MaintenanceStatements.h).
class SystemTimerStore
{
public:
    explicit SystemTimerStore(Database &conn) : m_conn(conn) { }

    // The machine's rows of 100C and 100D, in code order: the code and its
    // seconds as stored.
    QList<QPair<QString, QString>> scannerTimeouts(const QString &machineId);
    // Sets the seconds of every row of the code.
    void setSeconds(const QString &code, int seconds);

private:
    Database &m_conn;
};
