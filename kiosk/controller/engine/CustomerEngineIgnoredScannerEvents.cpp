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
