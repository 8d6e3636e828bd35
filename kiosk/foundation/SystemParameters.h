#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Database;
class Recordset;

// The machine's identity, switches and limits: the one row of SYSTEM_PARAM.
// Loaded by GetSysParam; every other part of the program only reads it.
struct SystemParams
{
    QString strMachID;
    QString strIPAddress;
    QString strBankCode;
    QString strBankName;
    QString strBranchCode;
    QString strBranchName;
    QString strMachMode;
    int intProgramVer = 0;
    QString strProgramDate;
    int intBinCap = 0;
    int intBinThreshold = 0;
    int intRetractBin = 0;
    int intRetractThreshold = 0;
    int intCRThreshold = 0;
    int intJournalRetention = 0;
    int intKeepPeriod = 0;
    bool blnReenterAmt = false;
    bool blnChqImage = false;
    bool blnFrontCrossing = false;
    bool blnHKICLEndorse = false;
    bool blnBankEndorse = false;
    int intMIKeepPeriod = 0;
    bool blnSplitDep = false;
};

extern SystemParams SP;

// The customer-facing time-outs of SYSTEM_TIMER, in seconds, by code.
class SystemTimerSeconds
{
public:
    // The fourteen codes, in their order.
    static const QStringList &codes();

    // Seconds of a code (exact, case-sensitive); 0 for a code that is none of the fourteen.
    int operator[](const QString &code) const;
    // Stores the seconds of one of the fourteen codes; false for any other code.
    bool set(const QString &code, int seconds);

private:
    int m_seconds[14] = {};
};

// The one reader of SYSTEM_PARAM: its row as the table holds it, every
// column by name and Null kept (the first row, should there be more).
// GetSysParam makes SP of it; the supervisor's windows show their fields of
// it as stored. It writes no error entry: a failed read says so.
Recordset ReadSystemParamRow(Database &conn);

// A stored switch: "True" or "False" (any case) or a number, non-zero for
// set; nullopt for any other text.
std::optional<bool> StoredSwitch(const QVariant &value);

// Loads SP from SYSTEM_PARAM; true when a row was loaded. Null columns take
// their defaults; a value that does not convert writes an error entry and
// gives false.
bool GetSysParam();
// Loads the time-outs of SYSTEM_TIMER into timers; true when the table had
// a row.
bool GetSysTimer(SystemTimerSeconds &timers);
