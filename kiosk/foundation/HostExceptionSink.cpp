/*
 * Holds one process-wide sink pointer, not owned, which setInstance replaces and instance returns.
 */
#include "kiosk/foundation/HostExceptionSink.h"

namespace {
HostExceptionSink *installed = nullptr;
}

HostExceptionSink *HostExceptionSink::instance()
{
    return installed;
}

void HostExceptionSink::setInstance(HostExceptionSink *sink)
{
    installed = sink;
}
