#include "kiosk/foundation/BankCodePage.h"

#include "ini_component/CodePage.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QStringDecoder>

namespace {

// Bytes a code page leaves unassigned come back as the replacement character
// or as private-use characters, depending on the converter.
bool isText(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return c != QChar::ReplacementCharacter;
    }
}

} // namespace

QString bankCodePageName()
{
    const QString configured = gSettings.readIni(QStringLiteral("THAI_DAT"), QStringLiteral("CodePage")).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(CodePage::Name) : configured;
}

bool decodeBankText(const QByteArray &bytes, QString *text, QString *reason)
{
    const QString codePage = bankCodePageName();
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *reason = QStringLiteral("Unknown code page ") + codePage;
        return false;
    }
    *text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *reason = QStringLiteral("not text of code page ") + codePage;
        return false;
    }
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (!isText(text->at(i))) {
            *reason = QStringLiteral("character %1 is not text of code page %2").arg(i + 1).arg(codePage);
            return false;
        }
    }
    return true;
}
