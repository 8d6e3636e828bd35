// Scanner events the kiosk does not act on. The scanner object raises them
// for its other holders (the diagnostics); the customer's road does not
// depend on them, so the engine only notes, once per event and at debug
// level, that it has seen one and leaves it.

#include "kiosk/controller/engine/CustomerEngine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIgnoredScannerEvents, "zarn.scanner.ignored", QtInfoMsg)

void CustomerEngine::ignoredScannerEvent(const char *event)
{
    if (m_ignoredScannerEvents.contains(event))
        return;
    m_ignoredScannerEvents.insert(event);
    qCDebug(lcIgnoredScannerEvents) << "Scanner event" << event
                                    << "is not used by the kiosk; it and its repeats are ignored.";
}

void CustomerEngine::mScanner_ScanFailed() { ignoredScannerEvent("ScanFailed"); }
void CustomerEngine::mScanner_EJUPPER(int) { ignoredScannerEvent("EJUPPER"); }
void CustomerEngine::mScanner_CAPTUREINTRPT(int) { ignoredScannerEvent("CAPTUREINTRPT"); }
void CustomerEngine::mScanner_HALLEJFAIL(int) { ignoredScannerEvent("HALLEJFAIL"); }
void CustomerEngine::mScanner_EJLOWERFAIL(int) { ignoredScannerEvent("EJLOWERFAIL"); }
void CustomerEngine::mScanner_ESCROWFAIL(int) { ignoredScannerEvent("ESCROWFAIL"); }
void CustomerEngine::mScanner_CAPTUREFAIL(int) { ignoredScannerEvent("CAPTUREFAIL"); }
void CustomerEngine::mScanner_BADBULKALIGN(int) { ignoredScannerEvent("BADBULKALIGN"); }
void CustomerEngine::mScanner_FORCEDDEST(int) { ignoredScannerEvent("FORCEDDEST"); }
void CustomerEngine::mScanner_DOCFEEDRETRYEX(int) { ignoredScannerEvent("DOCFEEDRETRYEX"); }
void CustomerEngine::mScanner_DOCABORTED(int) { ignoredScannerEvent("DOCABORTED"); }
void CustomerEngine::mScanner_MANCHQNOTALG(int) { ignoredScannerEvent("MANCHQNOTALG"); }
void CustomerEngine::mScanner_DSPRST(int) { ignoredScannerEvent("DSPRST"); }
void CustomerEngine::mScanner_OVERFLUSH(int) { ignoredScannerEvent("OVERFLUSH"); }
