#pragma once

#include <QString>

#include <optional>

class Database;
struct ReportPeriod;

// The deposits' fault events (TRANS_HEAD joined with EVENT_LOG) that call for
// a reconciliation, as the report menu asks for them before it closes.
class ReconcileFaultStore
{
public:
    explicit ReconcileFaultStore(Database &conn)
        : m_conn(conn)
    { }

    // Whether a deposit of the machine in the period recorded one of the
    // reconciliation's fault codes; no value when the tables cannot be read
    // (the failure is logged).
    std::optional<bool> faultRecorded(const QString &machId, const ReportPeriod &period);

private:
    Database &m_conn;
};
