#include "kiosk/foundation/ProgramSettings.h"

#include "kiosk/foundation/Database.h"

ProgramSettings gSettings;

QString ProgramSettings::readIni(const QString &section, const QString &key) const
{
    if (!IniObject)
        return QString();
    return IniObject->ReadINI(section, key, IniFile);
}
