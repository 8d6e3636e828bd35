// Bytes from the cheque scanner's link: its line protocol (verbs and
// percent-encoded arguments) and, for its "MSG" lines, the scanner's own
// messages (code lines, event notices, status words, pocket states). The
// first byte says whether the controller's image watchdog reports a missing
// image and whether the diagnostic image names are in use. The last status
// word then lights the lamps of the supervisor's status display.

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/maintenance/ScannerStatusLamps.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startedSite();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    frmScanner scanner;
    const bool imageMissing = (data[0] & 1) != 0;
    scanner.IsImageNotArrive = [imageMissing] { return imageMissing; };
    scanner.WhichSource = (data[0] & 2) ? 2 : 0;
    scanner.DAVImg().feed(FuzzSupport::bytesOf(data + 1, size - 1));
    ScannerStatusLamps::litBy(scanner.StatusStr1);
    return 0;
}
