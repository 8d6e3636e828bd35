// Jox's answer to an upload as the uploader reads it: the code, the flags,
// the batch an acknowledgement names, and what of it reaches the log. The
// first byte picks how the link decoded the answer. Whatever the host
// sends, the log gets one line of printable characters of bounded length.

#include "kiosk/foundation/TextFunctions.h"
#include "tests/fuzz/FuzzSupport.h"
#include "uploader/UploadAnswer.h"

namespace {

bool printable(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isPrint() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = FuzzSupport::bytesOf(data + 1, size - 1);
    const UploadAnswer answer((data[0] & 1) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    const QString file = QStringLiteral("/site/Jox/Ready/") + answer.detail().left(20) + QStringLiteral(".ZIP");

    FuzzSupport::require(answer.code().size() <= 3, "a code of more than three characters");
    FuzzSupport::require(!(answer.isAcknowledgement() && answer.isRefusal()), "acknowledged and refused at once");
    FuzzSupport::require(!answer.acknowledges(file) || answer.isAcknowledgement(), "a batch acknowledged by another code");
    const QString logged = answer.forLog();
    FuzzSupport::require(printable(logged), "the log line holds a character that does not print");
    FuzzSupport::require(logged.size() <= LoggedAnswerLength + 3, "the log line is not cut");
    const QString reason = answer.reason(QStringLiteral("Image upload refused by host"));
    FuzzSupport::require(printable(reason), "the reason holds a character that does not print");
    FuzzSupport::require(reason.size() <= LoggedAnswerLength + 100, "the reason is not cut");
    return 0;
}
