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


void frmMain::StartDeviceReplyTimer() { bAwaitDeviceReply = true; }

void frmMain::mCardReader_CardInPosition(const QString &, const QString &, const QString &, int) { pendingTrace("mCardReader_CardInPosition"); }
void frmMain::mCardReader_CardTaken() { pendingTrace("mCardReader_CardTaken"); }
void frmMain::mCardReader_CardCapture() { pendingTrace("mCardReader_CardCapture"); }
void frmMain::mCardReader_CardFailure(const QString &) { pendingTrace("mCardReader_CardFailure"); }
void frmMain::mCardReader_CardJam() { pendingTrace("mCardReader_CardJam"); }
void frmMain::mCardReader_CardJamIn() { pendingTrace("mCardReader_CardJamIn"); }
void frmMain::mCardReader_CardJamOut() { pendingTrace("mCardReader_CardJamOut"); }
void frmMain::mUserPrinter_Failure() { pendingTrace("mUserPrinter_Failure"); }
void frmMain::mUserPrinter_NearPaperEnd() { pendingTrace("mUserPrinter_NearPaperEnd"); }
void frmMain::mUserPrinter_PaperEnd() { pendingTrace("mUserPrinter_PaperEnd"); }
void frmMain::mUserPrinter_ReceiptDelivered() { pendingTrace("mUserPrinter_ReceiptDelivered"); }
void frmMain::mUserPrinter_TicketTaken() { pendingTrace("mUserPrinter_TicketTaken"); }
void frmMain::mUserPrinterUsb_Failure() { pendingTrace("mUserPrinterUsb_Failure"); }
void frmMain::mUserPrinterUsb_NearPaperEnd() { pendingTrace("mUserPrinterUsb_NearPaperEnd"); }
void frmMain::mUserPrinterUsb_PaperEnd() { pendingTrace("mUserPrinterUsb_PaperEnd"); }
void frmMain::mUserPrinterUsb_ReceiptDelivered() { pendingTrace("mUserPrinterUsb_ReceiptDelivered"); }
void frmMain::mUserPrinterUsb_TicketTaken() { pendingTrace("mUserPrinterUsb_TicketTaken"); }
void frmMain::mAgent_RADready(bool) { pendingTrace("mAgent_RADready"); }
void frmMain::mAgent_OEX2037(bool) { pendingTrace("mAgent_OEX2037"); }
void frmMain::mAgent_CQDReady(bool, const QString &) { pendingTrace("mAgent_CQDReady"); }
void frmMain::mAgent_CQCready(bool, const QString &) { pendingTrace("mAgent_CQCready"); }
void frmMain::mAgent_CLTready(bool) { pendingTrace("mAgent_CLTready"); }
void frmMain::mAgent_Paramready(const QString &) { pendingTrace("mAgent_Paramready"); }
void frmMain::mAgent_ImageCD(const QString &) { pendingTrace("mAgent_ImageCD"); }
void frmMain::mAgent_UploaderEvt(const QString &) { pendingTrace("mAgent_UploaderEvt"); }
void frmMain::mAgent_LinkTest(const QString &) { pendingTrace("mAgent_LinkTest"); }

void frmMain::mScanner_ScanFailed() { pendingTrace("mScanner_ScanFailed"); }
void frmMain::mScanner_INCOMINGDOC(int) { pendingTrace("mScanner_INCOMINGDOC"); }
void frmMain::mScanner_EJUPPER(int) { pendingTrace("mScanner_EJUPPER"); }
void frmMain::mScanner_EJLOWER(int) { pendingTrace("mScanner_EJLOWER"); }
void frmMain::mScanner_UPPERFREED(int) { pendingTrace("mScanner_UPPERFREED"); }
void frmMain::mScanner_LOWERFREED(int) { pendingTrace("mScanner_LOWERFREED"); }
void frmMain::mScanner_CAPTUREINTRPT(int) { pendingTrace("mScanner_CAPTUREINTRPT"); }
void frmMain::mScanner_HALLEJFAIL(int) { pendingTrace("mScanner_HALLEJFAIL"); }
void frmMain::mScanner_STORECAPTURE(int) { pendingTrace("mScanner_STORECAPTURE"); }
void frmMain::mScanner_EJSHORT(int) { pendingTrace("mScanner_EJSHORT"); }
void frmMain::mScanner_EJLONG(int) { pendingTrace("mScanner_EJLONG"); }
void frmMain::mScanner_EJGENERIC(int) { pendingTrace("mScanner_EJGENERIC"); }
void frmMain::mScanner_EJMISALIGNED(int) { pendingTrace("mScanner_EJMISALIGNED"); }
void frmMain::mScanner_EJDOUBLE(int) { pendingTrace("mScanner_EJDOUBLE"); }
void frmMain::mScanner_USERMUSTRETRY(int) { pendingTrace("mScanner_USERMUSTRETRY"); }
void frmMain::mScanner_USERTOUTINSERT(int) { pendingTrace("mScanner_USERTOUTINSERT"); }
void frmMain::mScanner_USERTOUTDRAWU(int) { pendingTrace("mScanner_USERTOUTDRAWU"); }
void frmMain::mScanner_USERTOUTDRAWL(int) { pendingTrace("mScanner_USERTOUTDRAWL"); }
void frmMain::mScanner_EJLOWERFAIL(int) { pendingTrace("mScanner_EJLOWERFAIL"); }
void frmMain::mScanner_AUTOFLUSH(int) { pendingTrace("mScanner_AUTOFLUSH"); }
void frmMain::mScanner_ESCROWFAIL(int) { pendingTrace("mScanner_ESCROWFAIL"); }
void frmMain::mScanner_CAPTUREFAIL(int) { pendingTrace("mScanner_CAPTUREFAIL"); }
void frmMain::mScanner_ALERTREMOVEBULK(int) { pendingTrace("mScanner_ALERTREMOVEBULK"); }
void frmMain::mScanner_BADBULKALIGN(int) { pendingTrace("mScanner_BADBULKALIGN"); }
void frmMain::mScanner_ALERTPLACEBULK(int) { pendingTrace("mScanner_ALERTPLACEBULK"); }
void frmMain::mScanner_BULKINPLACE(int) { pendingTrace("mScanner_BULKINPLACE"); }
void frmMain::mScanner_UNEXPECTEDDOCEJECT(int) { pendingTrace("mScanner_UNEXPECTEDDOCEJECT"); }
void frmMain::mScanner_STAPLE(int) { pendingTrace("mScanner_STAPLE"); }
void frmMain::mScanner_FORCEDDEST(int) { pendingTrace("mScanner_FORCEDDEST"); }
void frmMain::mScanner_DOCFEEDRETRYEX(int) { pendingTrace("mScanner_DOCFEEDRETRYEX"); }
void frmMain::mScanner_BINSTATCHG(int) { pendingTrace("mScanner_BINSTATCHG"); }
void frmMain::mScanner_EJFOLDED(int) { pendingTrace("mScanner_EJFOLDED"); }
void frmMain::mScanner_DOCABORTED(int) { pendingTrace("mScanner_DOCABORTED"); }
void frmMain::mScanner_MANCHQNOTALG(int) { pendingTrace("mScanner_MANCHQNOTALG"); }
void frmMain::mScanner_TRANSTIMEOUT(int) { pendingTrace("mScanner_TRANSTIMEOUT"); }
void frmMain::mScanner_LONGDOCTOLOWER(int) { pendingTrace("mScanner_LONGDOCTOLOWER"); }
void frmMain::mScanner_FSHTOBOX(int) { pendingTrace("mScanner_FSHTOBOX"); }
void frmMain::mScanner_FSHTOEND(int) { pendingTrace("mScanner_FSHTOEND"); }
void frmMain::mScanner_DEBUGEVT(const QString &) { pendingTrace("mScanner_DEBUGEVT"); }
void frmMain::mScanner_DSPRST(int) { pendingTrace("mScanner_DSPRST"); }
void frmMain::mscanner_DSPFEJU(int) { pendingTrace("mscanner_DSPFEJU"); }
void frmMain::mscanner_DSPFEJL(int) { pendingTrace("mscanner_DSPFEJL"); }
void frmMain::mScanner_STAMPWARN(int) { pendingTrace("mScanner_STAMPWARN"); }
void frmMain::mScanner_MACHOK(int) { pendingTrace("mScanner_MACHOK"); }
void frmMain::mScanner_OVERFLUSH(int) { pendingTrace("mScanner_OVERFLUSH"); }
void frmMain::mScanner_PRINTERWARN(int) { pendingTrace("mScanner_PRINTERWARN"); }
void frmMain::mScanner_PRINTERFAIL(int) { pendingTrace("mScanner_PRINTERFAIL"); }
void frmMain::mScanner_POCKETSTATUS(const QString &) { pendingTrace("mScanner_POCKETSTATUS"); }
void frmMain::mScanner_EndOfImageNotArrive() { StopDeviceReplyTimer(); pendingTrace("mScanner_EndOfImageNotArrive"); }

void frmMain::Timer2_Timer() { pendingTrace("Timer2_Timer"); }
void frmMain::tmrKeepAlive_Timer() { pendingTrace("tmrKeepAlive_Timer"); }
void frmMain::tmrCombine_Timer() { pendingTrace("tmrCombine_Timer"); }
void frmMain::tmrAccInfoFile_Timer() { pendingTrace("tmrAccInfoFile_Timer"); }
