// A bank's card account file as it is filed away: the filed copy keeps every
// byte of the file but the card numbers, masked to their first 6 and last 4
// digits in each record's number columns. Any bytes must give a filed copy
// of the same length in which no record starts with its whole number, and
// never a crash.

#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Folders made once for the whole run: a new one for every input would cost
// more than the input.
QTemporaryDir *folders = nullptr;

QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(start, next - start);
        start = next;
    }
    return lines;
}

bool startsWithCardNumber(const QByteArray &line)
{
    if (line.size() < 16)
        return false;
    for (qsizetype i = 0; i < 16; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    folders = new QTemporaryDir;
    QDir(folders->path()).mkpath(QStringLiteral("filed"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray original = FuzzSupport::bytesOf(data, size);
    const QString source = folders->filePath(QStringLiteral("CCF20260305.txt"));
    const QString target = folders->filePath(QStringLiteral("filed/"));
    if (!FuzzSupport::writeFile(source, original))
        return 0;
    QString error;
    if (!fileAwayAccountInfo(source, target, &error)) {
        QFile::remove(source);
        return 0;
    }
    QFile filed(target + QStringLiteral("CCF20260305.txt"));
    FuzzSupport::require(filed.open(QIODevice::ReadOnly), "a filed copy that cannot be read");
    const QByteArray copy = filed.readAll();
    FuzzSupport::require(copy.size() == original.size(), "a filed copy of another length");
    const QList<QByteArray> before = linesOf(original);
    const QList<QByteArray> after = linesOf(copy);
    FuzzSupport::require(before.size() == after.size(), "a filed copy with other lines");
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) {
        if (startsWithCardNumber(before.at(i)))
            FuzzSupport::require(
                !after.at(i).startsWith(before.at(i).left(16)), "a card number filed whole");
    }
    return 0;
}
