#pragma once

#include "ini_component/ReadWriteINI.h"
#include "platform/SiteLayout.h"

#include <QString>

#include <memory>

class Database;

// Settings of the kiosk program, written once at start-up and read everywhere.
// The site's folders ([PATH]), its INI file and its database file are those
// of its SiteLayout; folder settings end with "/" so that file names can be
// appended directly.
struct ProgramSettings : SiteLayout
{
    QString AppPath;
    std::shared_ptr<_ReadWriteINI> IniObject;

    // The site's layout, as start-up reads it.
    SiteLayout &site() { return *this; }
    const SiteLayout &site() const { return *this; }

    // [Scheduler]
    QString DownDay;
    QString DownTime;

    // [CUTOFF]
    int CutOffHour = 0;
    int CutOffMinute = 0;

    // [SUPERVISOR]
    int CNumber = 0;
    int CExpiry = 0;
    QString CardNumbers;

    // [LENGTH]
    int CIF_CREDIT_CARD = 0;
    int HUB_ATM = 0;
    int MAESTRO = 0;
    int BIN_LENGTH = 0;
    int AccountNumberLength = 0;

    // [MICRCODELINE]
    int BankCodeLength = 0;
    QString BranchCodeLength; // a list of allowed lengths
    int MicrAccountNumberLength = 0;
    QString ChequeNumberLength; // a list of allowed lengths
    int ChequeTypeLength = 0;

    // [THAI_DAT]
    int WakeUpHour = 0;
    int WakeUpMinute = 0;

    QString ProcessedFolder;
    QString ErrorFolder;

    std::shared_ptr<Database> DBConn;

    // The open connection; raises the error a procedure's entry reports when
    // the database is not open.
    Database &database() const;

    // Reads a key of the program's INI file through the one INI object.
    QString readIni(const QString &section, const QString &key) const;
};

extern ProgramSettings gSettings;
