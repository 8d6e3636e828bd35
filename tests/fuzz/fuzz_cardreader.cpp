// Bytes from the card reader's port: the link's reply frames (start byte,
// length, text, CRC, acknowledgements) and the reader's handling of the
// reply texts in whichever card state the first byte picks.

#include "kiosk/devices/cardreader/frmCardReader.h"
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
    frmCardReader reader;
    reader.setCardState(data[0] % 10);
    // The high bit: a frame was sent and its acknowledgement is awaited, or
    // the acknowledgement came and the reply is awaited.
    reader.setHostState((data[0] & 0x80) ? CardReaderLink::WaitReply : CardReaderLink::WaitAck);
    reader.link().feed(FuzzSupport::bytesOf(data + 1, size - 1));
    return 0;
}
