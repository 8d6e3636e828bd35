#pragma once

#include "kiosk/foundation/Database.h"

// Statements of the maintenance windows, which write their changes all at once
// or not at all: a failure throws ZarnError with the database's description,
// the window's handler catches it, and the open transaction rolls back.

Recordset RunStatement(Database &conn, const QString &sql, const QVariantList &params = {});

// A transaction that has begun; throws when it cannot begin.
class WriteTransaction
{
public:
    explicit WriteTransaction(Database &conn);
    // Throws when the changes could not be committed.
    void commit();

private:
    Database::Transaction m_transaction;
};
