// The end of the program that the operating system asks for.

#include "kiosk/controller/frmMain.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/frmLogger.h"

void frmMain::EndOnRequest()
{
    if (m_programEnding)
        return;
    frmLogger::instance().Info(QStringLiteral("Stop requested by the system."));
    m_engine->EndOfProgram(CustomerEngine::EndKind::Exit);
}
