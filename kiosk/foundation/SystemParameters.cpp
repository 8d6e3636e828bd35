#include "kiosk/foundation/SystemParameters.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"

bool GetSysParam()
{
    if (!gSettings.DBConn)
        return false;
    return gfbCheckRecordExist(*gSettings.DBConn, QStringLiteral("SELECT * FROM SYSTEM_PARAM"));
}
