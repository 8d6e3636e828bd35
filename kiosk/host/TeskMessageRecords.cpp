/*
 * Defines the shared reply records, which start out empty.
 */
#include "kiosk/host/TeskMessageRecords.h"

TeskMessageRecords gTeskMessages;
