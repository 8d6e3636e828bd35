// Scanner events the kiosk does not act on. The scanner object raises them
// for its other holders (the diagnostics); the customer's road does not
// depend on them, so the main window only notes, once per event and at debug
// level, that it has seen one and leaves it.

#include "kiosk/controller/frmMain.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIgnoredScannerEvents, "zarn.scanner.ignored", QtInfoMsg)

void frmMain::ignoredScannerEvent(const char *event)
{
    if (m_ignoredScannerEvents.contains(event))
        return;
    m_ignoredScannerEvents.insert(event);
    qCDebug(lcIgnoredScannerEvents) << "Scanner event" << event
                                    << "is not used by the kiosk; it and its repeats are ignored.";
}

void frmMain::mScanner_ScanFailed() { ignoredScannerEvent("ScanFailed"); }
void frmMain::mScanner_EJUPPER(int) { ignoredScannerEvent("EJUPPER"); }
void frmMain::mScanner_CAPTUREINTRPT(int) { ignoredScannerEvent("CAPTUREINTRPT"); }
void frmMain::mScanner_HALLEJFAIL(int) { ignoredScannerEvent("HALLEJFAIL"); }
void frmMain::mScanner_EJLOWERFAIL(int) { ignoredScannerEvent("EJLOWERFAIL"); }
void frmMain::mScanner_ESCROWFAIL(int) { ignoredScannerEvent("ESCROWFAIL"); }
void frmMain::mScanner_CAPTUREFAIL(int) { ignoredScannerEvent("CAPTUREFAIL"); }
void frmMain::mScanner_BADBULKALIGN(int) { ignoredScannerEvent("BADBULKALIGN"); }
void frmMain::mScanner_FORCEDDEST(int) { ignoredScannerEvent("FORCEDDEST"); }
void frmMain::mScanner_DOCFEEDRETRYEX(int) { ignoredScannerEvent("DOCFEEDRETRYEX"); }
void frmMain::mScanner_DOCABORTED(int) { ignoredScannerEvent("DOCABORTED"); }
void frmMain::mScanner_MANCHQNOTALG(int) { ignoredScannerEvent("MANCHQNOTALG"); }
void frmMain::mScanner_DSPRST(int) { ignoredScannerEvent("DSPRST"); }
void frmMain::mScanner_OVERFLUSH(int) { ignoredScannerEvent("OVERFLUSH"); }
