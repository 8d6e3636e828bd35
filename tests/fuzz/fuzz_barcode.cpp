// Bytes from the barcode reader's port, as the reader's parser takes them
// one at a time. Besides not crashing, the parser must keep to its bounds:
// no run grows past the longest code, and no code carries a line end or a
// control byte that ends or drops a code.

#include "kiosk/devices/barcode/BarCodeParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BarCodeParser parser;
    for (size_t i = 0; i < size; ++i) {
        if (parser.feed(char(data[i])) == BarCodeParser::CodeReady) {
            const QByteArray code = parser.takeCode();
            check(code.size() <= BarCodeParser::MaxCodeLength);
            for (const char forbidden : { BarCodeParser::Lf, BarCodeParser::Cr, BarCodeParser::Ack,
                     BarCodeParser::Nak, BarCodeParser::Enq })
                check(!code.contains(forbidden));
        }
        check(parser.buffer().size() <= BarCodeParser::MaxCodeLength);
    }
    return 0;
}
