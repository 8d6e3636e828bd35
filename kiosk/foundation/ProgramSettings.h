#pragma once

#include "ini_component/ReadWriteINI.h"
#include "platform/SiteLayout.h"

#include <QString>

#include <memory>

class Database;

// Settings of the kiosk program, written once at start-up and read everywhere.
// Folder settings end with "/" so that file names can be appended directly.
struct ProgramSettings
{
    QString AppPath;
    QString IniFile;
    std::shared_ptr<_ReadWriteINI> IniObject;

    // The folders and the database file of the site; start-up copies the
    // folders it checks into the settings below.
    SiteLayout Site;

    // [PATH]
    QString ImgPath;
    QString LogPath;
    QString OcxPath;
    QString InstallPath;
    QString ReportPath;
    QString ScreenPath;
    QString ChqImgPath;
    QString TempPicPath;
    QString AdsPath;
    QString DBPath;
    QString JoxReadyPath;
    QString JoxDonePath;
    QString JoxParamsPath;
    QString AppDownPath;
    QString AdvDownPath;
    QString GenTiffPath;

    // [Scheduler]
    QString DownDay;
    QString DownTime;

    QString DatabaseFile;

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
