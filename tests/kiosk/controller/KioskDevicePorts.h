#pragma once

#include "kiosk/controller/CardReaderAdapter.h"
#include "kiosk/controller/ReceiptPrinterAdapter.h"
#include "kiosk/controller/ScannerAdapter.h"
#include "kiosk/controller/engine/EnginePorts.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/host/batch/MultiTiff.h"

// The kiosk's own scanner, card reader, receipt printers and image batches as
// the engine's ports, as the main window makes them.
class KioskDevicePorts
{
public:
    EnginePorts with(HostAgentPort &agent, CustomerScreen &screen, EngineHost &host)
    {
        return EnginePorts { scanner, cardReader, printer, agent, MultiTiff::instance(), screen,
            host };
    }

    ScannerAdapter scanner { frmScanner::instance() };
    CardReaderAdapter cardReader { frmCardReader::instance() };
    ReceiptPrinterAdapter printer { ReceiptPrinters::instance() };
};
