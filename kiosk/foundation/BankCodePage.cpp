#include "kiosk/foundation/BankCodePage.h"

#include "ini_component/CodePage.h"
#include "kiosk/foundation/ProgramSettings.h"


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

BankTextDecoder::BankTextDecoder()
    : m_codePage(bankCodePageName()),
      m_decoder(m_codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless)
{
}

bool BankTextDecoder::decode(const QByteArray &bytes, QString *text, QString *reason)
{
    if (!m_decoder.isValid()) {
        *reason = QStringLiteral("Unknown code page ") + m_codePage;
        return false;
    }
    // Each line on its own: an error of the line before does not carry over.
    m_decoder.resetState();
    *text = m_decoder.decode(bytes);
    if (m_decoder.hasError()) {
        *reason = QStringLiteral("not text of code page ") + m_codePage;
        return false;
    }
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (!isText(text->at(i))) {
            *reason = QStringLiteral("character %1 is not text of code page %2").arg(i + 1).arg(m_codePage);
            return false;
        }
    }
    return true;
}
