/*
 * Converts text each way with a fresh converter per call, so no state carries over.
 */
#include "ini_component/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString CodePage::toUnicode(const QByteArray &bytes)
{
    QStringDecoder decoder(Name);
    return decoder.decode(bytes);
}

bool CodePage::fromUnicode(const QString &text, QByteArray *bytes)
{
    QStringEncoder encoder(Name);
    QByteArray encoded = encoder.encode(text);
    // Checked after encoding because hasError only reports characters encode has already met.
    if (!encoder.isValid() || encoder.hasError())
        return false;
    *bytes = std::move(encoded);
    return true;
}
