// The check of a cheque image file the scanner left: the first byte picks
// the type the file's name says (JPEG, TIFF, BMP), the rest is the file. A
// file is whole or has a fault to tell, never both, and a whole one begins
// with its type's signature.

#include "kiosk/foundation/ImageFileCheck.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    using ImageFileCheck::Type;
    const Type types[] = { Type::Jpeg, Type::Tiff, Type::Bmp };
    const Type type = types[data[0] % 3];
    const QByteArray bytes = FuzzSupport::bytesOf(data + 1, size - 1);
    QString fault;
    const bool whole = ImageFileCheck::isWhole(bytes, type, &fault);
    FuzzSupport::require(whole == fault.isEmpty(), "a file is whole exactly when it has no fault");
    if (whole) {
        const bool signature = type == Type::Jpeg ? bytes.startsWith("\xFF\xD8")
            : type == Type::Tiff
            ? bytes.startsWith("II*") || bytes.startsWith(QByteArray("MM\0*", 4))
            : bytes.startsWith("BM");
        FuzzSupport::require(signature, "a whole file begins with its type's signature");
    }
    return 0;
}
