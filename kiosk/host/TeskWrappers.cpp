/*
 * Turns request records into the texts that are sent, by joining the fields without separators.
 * Each wrapper first writes the head's end mark into the caller's record, then joins HeadText with
 * the body, and lets result() compare the length. The order of the joins is the message layout, so
 * a moved, missing or wrongly sized field shifts everything after it.
 */
#include "kiosk/host/TeskWrappers.h"

#include "kiosk/foundation/frmLogger.h"

namespace {

const QString HeadEnd = QStringLiteral("000");

// The text is returned even when its length is wrong; only *ok tells, and a caller that passes
// null gets no sign.
QString result(const QString &text, int length, bool *ok)
{
    if (ok)
        *ok = text.size() == length;
    return text;
}

} // namespace

QString HeadText(const TeskRequestHead &head)
{
    QString text = head.MsgType + head.TermNo + QString::number(head.ProgramVer) + head.RespSecs;
    // The numbers are written without padding, so each status value must be a single digit: a 10
    // would take two characters and push the rest along.
    for (int value : head.DevStatus)
        text += QString::number(value);
    return text + head.HeadEnd;
}

QString WrapRadClt(TeskRequestHead &record, bool *ok)
{
    record.HeadEnd = HeadEnd;
    return result(HeadText(record), RadCltLength, ok);
}

QString WrapRqt(RqtRequestRecord &record, bool *ok)
{
    record.Head.HeadEnd = HeadEnd;
    return result(HeadText(record.Head) + record.Text + record.Tail, RqtLength, ok);
}

QString WrapCqs(CqsRequestRecord &record, bool *ok)
{
    record.Head.HeadEnd = HeadEnd;
    QString text = HeadText(record.Head) + record.Statistics;
    frmLogger::instance().Info(QStringLiteral("strtext: ") + text);
    if (text.size() < CqsLength) {
        // A text of 149 characters lacks 2, so one ending in "47" then ends in "4747". right()
        // cannot return more than the text holds: 70 characters lack 81 but grow only to 140, and
        // *ok becomes false.
        text += text.right(CqsLength - text.size());
        frmLogger::instance().Info(QStringLiteral("after pad strtext: ") + text);
    }
    return result(text, CqsLength, ok);
}

QString WrapOex(OexRequestRecord &record, bool *ok)
{
    record.Head.HeadEnd = HeadEnd;
    const QString text = HeadText(record.Head) + record.ExcCode + record.LastReply;
    frmLogger::instance().Info(text);
    return result(text, OexLength, ok);
}

QString WrapCqdCqc(DepositRequestRecord &record, bool *ok)
{
    record.Head.HeadEnd = HeadEnd;
    // Overwrites whatever the caller had set, in the record as well as in the text.
    record.Blanks3 = QStringLiteral("   ");
    // The terminal number of the body is a field of its own beside the one in the head; nothing
    // here copies one to the other.
    const QString text = HeadText(record.Head) + record.TermNo + record.TrxCode + record.Zeros8 + record.BankCode
        + QString::number(record.AccType1) + record.Acc1 + QString::number(record.AccType2) + record.CardBin
        + record.Acc2 + record.CardIssue + record.PinRetry + record.CardExp + record.CardFlag + record.Atsn
        + record.Amount + record.RefNo + record.ChqLstTrx + record.Blanks3 + record.TrxCode2 + record.Zeros2
        + record.DDataLen + record.DData;
    return result(text, DepositLength, ok);
}

QString WrapAex(AexRequestRecord &record, bool *ok)
{
    record.Head.HeadEnd = HeadEnd;
    // From the bank code to the card flag the fields stand in the same order as in the deposit
    // request.
    const QString text = HeadText(record.Head) + record.BankCode + QString::number(record.AccType1) + record.Acc1
        + QString::number(record.AccType2) + record.CardBin + record.Acc2 + record.CardIssue + record.PinRetry
        + record.CardExp + record.CardFlag + record.Zeros15 + record.ExcCode + record.DDataLen + record.DData;
    return result(text, AexLength, ok);
}
