/*
 * Defines the settings object the program shares and guards two of its pointers: database() throws
 * while no connection is set, and readIni gives an empty text while there is no INI object.
 */
#include "kiosk/foundation/ProgramSettings.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"

ProgramSettings gSettings;

Database &ProgramSettings::database() const
{
    if (!DBConn)
        throw ZarnError(3704, QStringLiteral("ZarnKiosk"), QStringLiteral("The database connection is not open"));
    return *DBConn;
}

QString ProgramSettings::readIni(const QString &section, const QString &key) const
{
    if (!IniObject)
        return QString();
    return IniObject->ReadINI(section, key, IniFile);
}
