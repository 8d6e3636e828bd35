/*
 * Masks a copy of a host text according to the kind of message it holds. The type in the request
 * head is tried first, then the process code in the reply head, and the match selects a field
 * layout. Each field's mask setting then decides whether it is shown, loses digits or is hidden,
 * with characters replaced one for one.
 */
#include "kiosk/host/TeskLogMask.h"

#include "kiosk/host/TeskFields.h"
#include "kiosk/host/TeskParsers.h"

namespace {

constexpr qsizetype ShownLastDigits = 4;

// Hides the digits of the field except its last shownLast characters;
// blanks, length and positions stay.
void maskDigits(QString &text, const TeskFieldSpec &field, qsizetype shownLast)
{
    // Field starts count from 1, so a text shorter than start holds nothing of this field. A field
    // that is partly there is masked as far as the text goes.
    if (text.size() < field.start)
        return;
    const qsizetype start = field.start - 1;
    const qsizetype end = qMin(text.size(), start + field.width);
    // Trailing blanks do not use up the shown digits: "1234567890" followed by two blanks becomes
    // "******7890" and the two blanks.
    qsizetype last = end;
    while (last > start && text.at(last - 1).isSpace())
        --last;
    for (qsizetype i = start; i < last - shownLast; ++i) {
        if (text.at(i).isDigit())
            text[i] = QLatin1Char('*');
    }
}

void hideField(QString &text, const TeskFieldSpec &field)
{
    if (text.size() < field.start)
        return;
    const qsizetype end = qMin(text.size(), qsizetype(field.start - 1 + field.width));
    for (qsizetype i = field.start - 1; i < end; ++i) {
        // Letters and signs are replaced too, not just digits.
        if (!text.at(i).isSpace())
            text[i] = QLatin1Char('*');
    }
}

void maskFields(QString &text, TeskLayout layout)
{
    for (const TeskFieldSpec &field : layout) {
        switch (field.mask) {
        case TeskMask::Shown:
            break;
        case TeskMask::KeepLast4:
            maskDigits(text, field, ShownLastDigits);
            break;
        case TeskMask::AllDigits:
            maskDigits(text, field, 0);
            break;
        case TeskMask::Hidden:
            hideField(text, field);
            break;
        }
    }
}

} // namespace

QString MaskTeskText(const QString &text)
{
    QString masked = text;
    const QString type = TeskField(text, teskField(TeskFields::RequestHead, "MsgType"));
    if (type == QLatin1String("ACQD") || type == QLatin1String("ACQC")) {
        maskFields(masked, TeskFields::DepositRequest);
    } else if (type == QLatin1String("AAEX")) {
        maskFields(masked, TeskFields::AexRequest);
    } else {
        // Accepted and rejected deposit replies keep the account in the same
        // place.
        static_assert(teskField(TeskFields::CqdcReply, "Account").start
                      == teskField(TeskFields::CqdcShortReply, "Account").start);
        const QString process = TeskField(text, teskField(TeskFields::ReplyHead, "TrxProc"));
        // One layout serves both reply forms; a field that starts beyond the end of a shorter
        // reply is skipped by the size checks.
        if (process == QLatin1String("CQD") || process == QLatin1String("CQC"))
            maskFields(masked, TeskFields::CqdcReply);
    }
    return masked;
}
