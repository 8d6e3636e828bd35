// The answer of the printer's CUPS queue as the USB printer's status
// monitor reads it: an IPP response (as CUPS sends it) holding the
// printer-state, its printer-state-reasons and the firmware attributes. The
// status words it gives are one of the states the printer device judges, or
// a failed read.

#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Answer
{
    const uint8_t *data;
    size_t size;
    size_t at;
};

ssize_t readAnswer(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    auto *answer = static_cast<Answer *>(context);
    const size_t count = std::min(bytes, answer->size - answer->at);
    std::memcpy(buffer, answer->data + answer->at, count);
    answer->at += count;
    return ssize_t(count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Answer answer { data, size, 0 };
    ipp_t *response = ippNew();
    if (ippReadIO(&answer, readAnswer, 1, nullptr, response) == IPP_STATE_DATA) {
        int state = 0;
        QStringList reasons;
        CupsUsbStatus::stateOf(response, &state, &reasons);
        const UsbStatus::Reply reply = CupsUsbStatus::statusFor(state, reasons);
        const bool judged = reply.second == UsbStatus::StatusNormal || reply.second == UsbStatus::StatusPaperEnd
            || reply.second == UsbStatus::StatusNearPaperEnd || reply.second == UsbStatus::StatusRecoverable
            || reply.second == UsbStatus::StatusCritical;
        if (reply.result != CupsUsbStatus::ReadFailed && !judged)
            std::abort();
        UsbStatus::statusText(reply.first, reply.second);
        CupsUsbStatus::firmwareOf(response);
    }
    ippDelete(response);
    return 0;
}
