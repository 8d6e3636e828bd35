// The serial receipt printer's answers to rounds of status requests, as
// they come off the line in pieces of a size the first byte picks (1 to 8
// bytes). A round is complete only with a status byte for each request, its
// status word holds only the states the engine knows, and a round is
// refused only for a byte that is no status byte.

#include "kiosk/devices/printing/EscPos.h"
#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/printing/StatusReplies.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint32 known = PrinterEngine::Offline | PrinterEngine::CoverOpen | PrinterEngine::PaperEnd
        | PrinterEngine::CutterError | PrinterEngine::UnrecoverableError | PrinterEngine::RecoverableError
        | PrinterEngine::NearPaperEnd | PrinterEngine::TicketInPresenter;
    StatusReplies replies;
    const QByteArray bytes = FuzzSupport::bytesOf(data + 1, size - 1);
    const qsizetype piece = 1 + data[0] % 8;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const StatusReplies::Outcome outcome = replies.take(bytes.mid(at, piece));
        if (outcome == StatusReplies::Outcome::NotUnderstood) {
            bool allStatus = true;
            for (const char byte : replies.bytes())
                allStatus = allStatus && EscPos::isStatusByte(quint8(byte));
            if (allStatus)
                std::abort();
            replies.clear();
        } else if (outcome == StatusReplies::Outcome::Complete) {
            if (replies.bytes().size() < EscPos::StatusRequestCount || (replies.statusWord() & ~known) != 0)
                std::abort();
            replies.clear();
        }
    }
    return 0;
}
