/*
 * Splits host replies into records by fixed character positions. A parser first shortens the
 * caller's string to its layout, then reads the head and body fields from what is left and stores
 * that text too. The record is overwritten even when the reply is too short, so callers need the
 * returned flag to know whether the fields are complete. The parsers for ARQT and for ACQS, AAEX
 * and AOEX also write what they read to the log.
 */
#include "kiosk/host/TeskParsers.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

bool cut(QString &reply, int length)
{
    const bool ok = reply.size() >= length;
    reply = reply.left(length);
    // With a length of 50, a reply of 60 characters becomes 50 and gives true; one of 40 stays 40
    // and gives false.
    return ok;
}

TeskReplyHead headOf(const QString &reply)
{
    // Used for every kind of reply, so each reply layout has to begin with this same head. The
    // four values are texts matched by position, and a changed order would compile unnoticed.
    constexpr TeskLayout head = TeskFields::ReplyHead;
    return { TeskField(reply, teskField(head, "TermNo")), TeskField(reply, teskField(head, "DtTm")),
             TeskField(reply, teskField(head, "TrxProc")), TeskField(reply, teskField(head, "RejCd")) };
}

// The whole number at the start of the text, as the host's counters are read:
// leading blanks skipped, digits up to the first other character, 0 for none.
int leadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    int value = 0;
    for (QChar c : trimmed) {
        // "0042A7" gives 42, while "A42" and "-5" give 0 because their first character is not a
        // digit.
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

void logHead(const QString &procedure, const TeskReplyHead &head)
{
    frmLogger &log = frmLogger::instance();
    log.Info(procedure + QStringLiteral(" strTermNo:") + head.TermNo);
    log.Info(procedure + QStringLiteral(" strDtTm:") + head.DtTm);
    log.Info(procedure + QStringLiteral(" strTrxProc:") + head.TrxProc);
    log.Info(procedure + QStringLiteral(" strRejCd:") + head.RejCd);
}

} // namespace

QString TeskField(const QString &text, const TeskFieldSpec &field)
{
    // Layout positions count from 1 and mid() counts from 0: start 11 with width 4 reads the
    // indexes 10 to 13.
    return text.mid(field.start - 1, field.width);
}

bool UnwrapRad(QString &reply, RadReplyRecord &record)
{
    constexpr TeskLayout layout = TeskFields::RadReply;
    const bool ok = cut(reply, RadReplyLength);
    record.Head = headOf(reply);
    record.CardRanges = TeskField(reply, teskField(layout, "CardRanges"));
    // A blank or missing counter also gives 0, so 0 alone does not show that the host sent a
    // number.
    record.AtsnCounter = leadingNumber(TeskField(reply, teskField(layout, "AtsnCounter")));
    record.AdScreens = TeskField(reply, teskField(layout, "AdScreens"));
    record.CutOff = TeskField(reply, teskField(layout, "CutOff"));
    record.PassCutOff = TeskField(reply, teskField(layout, "PassCutOff"));
    record.Text = reply;
    return ok;
}

bool UnwrapCqdc(QString &reply, CqdcReplyRecord &record)
{
    constexpr TeskLayout layout = TeskFields::CqdcReply;
    const bool ok = cut(reply, CqdcReplyLength);
    record.Head = headOf(reply);
    record.Account = TeskField(reply, teskField(layout, "Account"));
    record.Flag = TeskField(reply, teskField(layout, "Flag"));
    // Stays text, with any leading zeros; converting it is left to the user of the record.
    record.Amount = TeskField(reply, teskField(layout, "Amount"));
    record.CutOff = TeskField(reply, teskField(layout, "CutOff"));
    record.PassCutOff = TeskField(reply, teskField(layout, "PassCutOff"));
    record.Narrative = TeskField(reply, teskField(layout, "Narrative"));
    record.Text = reply;
    return ok;
}

bool UnwrapCqdcShort(QString &reply, CqdcShortReplyRecord &record)
{
    // Nothing here looks at the reject code. The caller must already know that the reply is a
    // rejected one, because the cut below removes whatever lies beyond this layout.
    constexpr TeskLayout layout = TeskFields::CqdcShortReply;
    const bool ok = cut(reply, CqdcShortReplyLength);
    record.Head = headOf(reply);
    record.Account = TeskField(reply, teskField(layout, "Account"));
    record.CutOff = TeskField(reply, teskField(layout, "CutOff"));
    record.PassCutOff = TeskField(reply, teskField(layout, "PassCutOff"));
    record.Text = reply;
    return ok;
}

bool UnwrapClt(QString &reply, CltReplyRecord &record)
{
    constexpr TeskLayout layout = TeskFields::CltReply;
    const bool ok = cut(reply, CltReplyLength);
    record.Head = headOf(reply);
    record.CutOff = TeskField(reply, teskField(layout, "CutOff"));
    record.PassCutOff = TeskField(reply, teskField(layout, "PassCutOff"));
    record.Text = reply;
    return ok;
}

bool UnwrapARQT(QString &reply, CltReplyRecord &record)
{
    // An accepted ARQT reply has the ACLT layout, so that parser does the work. Logging follows it
    // and shows the values as stored in the record.
    const bool ok = UnwrapClt(reply, record);
    const QString procedure = QStringLiteral("@UnwrapARQT");
    logHead(procedure, record.Head);
    frmLogger::instance().Info(procedure + QStringLiteral(" strCutoffTm:") + record.CutOff);
    frmLogger::instance().Info(procedure + QStringLiteral(" strCutoffFl:") + record.PassCutOff);
    return ok;
}

bool UnwrapRqt(QString &reply, RqtReplyRecord &record)
{
    constexpr TeskLayout layout = TeskFields::RqtReply;
    const bool ok = cut(reply, RqtReplyLength);
    record.Head = headOf(reply);
    record.CutOff = TeskField(reply, teskField(layout, "CutOff"));
    record.PassCutOff = TeskField(reply, teskField(layout, "PassCutOff"));
    // Kept as one uninterpreted text.
    record.HostTotals = TeskField(reply, teskField(layout, "HostTotals"));
    record.Text = reply;
    return ok;
}

bool UnwrapACQSAEXOEX(QString &reply, HeadReplyRecord &record)
{
    // Does the work of cut() in separate steps: the length result is logged first, then the reply
    // is shortened, so the rMsg line shows no more than the head.
    const bool ok = reply.size() >= HeadReplyLength;
    frmLogger::instance().Info(QStringLiteral("@UnwrapACQSAEXOEX  errst: ")
                               + TrueFalse(ok));
    reply = reply.left(HeadReplyLength);
    frmLogger::instance().Info(QStringLiteral("@UnwrapACQSAEXOEX  rMsg: ") + reply);
    record.Head = headOf(reply);
    record.Text = reply;
    logHead(QStringLiteral("@UnwrapACQSAEXOEX"), record.Head);
    return ok;
}

bool UnwrapHead(QString &reply, HeadReplyRecord &record)
{
    // Fills the same record as UnwrapACQSAEXOEX, but writes nothing to the log.
    const bool ok = cut(reply, HeadReplyLength);
    record.Head = headOf(reply);
    record.Text = reply;
    return ok;
}
