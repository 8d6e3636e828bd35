// Procedures and event handlers of the main window whose work lives in its
// own file once it is written there; until then each one only leaves its trace
// in the log. Whoever writes one removes its line here.

#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

namespace {
void pendingTrace(const char *procedure)
{
    frmLogger::instance().Info(QStringLiteral("Not available yet: ") + QLatin1String(procedure));
}
} // namespace

void frmMain::mScanner_ScanFailed() { pendingTrace("mScanner_ScanFailed"); }
void frmMain::mScanner_EJUPPER(int) { pendingTrace("mScanner_EJUPPER"); }
void frmMain::mScanner_CAPTUREINTRPT(int) { pendingTrace("mScanner_CAPTUREINTRPT"); }
void frmMain::mScanner_HALLEJFAIL(int) { pendingTrace("mScanner_HALLEJFAIL"); }
void frmMain::mScanner_EJLOWERFAIL(int) { pendingTrace("mScanner_EJLOWERFAIL"); }
void frmMain::mScanner_ESCROWFAIL(int) { pendingTrace("mScanner_ESCROWFAIL"); }
void frmMain::mScanner_CAPTUREFAIL(int) { pendingTrace("mScanner_CAPTUREFAIL"); }
void frmMain::mScanner_BADBULKALIGN(int) { pendingTrace("mScanner_BADBULKALIGN"); }
void frmMain::mScanner_FORCEDDEST(int) { pendingTrace("mScanner_FORCEDDEST"); }
void frmMain::mScanner_DOCFEEDRETRYEX(int) { pendingTrace("mScanner_DOCFEEDRETRYEX"); }
void frmMain::mScanner_DOCABORTED(int) { pendingTrace("mScanner_DOCABORTED"); }
void frmMain::mScanner_MANCHQNOTALG(int) { pendingTrace("mScanner_MANCHQNOTALG"); }
void frmMain::mScanner_DSPRST(int) { pendingTrace("mScanner_DSPRST"); }
void frmMain::mScanner_OVERFLUSH(int) { pendingTrace("mScanner_OVERFLUSH"); }

