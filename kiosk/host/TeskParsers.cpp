#include "kiosk/host/TeskParsers.h"

#include "kiosk/foundation/frmLogger.h"

namespace {

bool cut(QString &reply, int length)
{
    const bool ok = reply.size() >= length;
    reply = reply.left(length);
    return ok;
}

TeskReplyHead headOf(const QString &reply)
{
    return { TeskField(reply, 1, 4), TeskField(reply, 5, 10), TeskField(reply, 15, 3), TeskField(reply, 18, 4) };
}

// The whole number at the start of the text, as the host's counters are read:
// leading blanks skipped, digits up to the first other character, 0 for none.
int leadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    int value = 0;
    for (QChar c : trimmed) {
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

QString TeskField(const QString &text, int pos, int width)
{
    return text.mid(pos - 1, width);
}

bool UnwrapRad(QString &reply, RadReplyRecord &record)
{
    const bool ok = cut(reply, RadReplyLength);
    record.Head = headOf(reply);
    record.CardRanges = TeskField(reply, 22, 80);
    record.AtsnCounter = leadingNumber(TeskField(reply, 102, 3));
    record.AdScreens = TeskField(reply, 105, 30);
    record.CutOff = TeskField(reply, 143, 12);
    record.PassCutOff = TeskField(reply, 164, 1);
    record.Text = reply;
    return ok;
}

bool UnwrapCqdc(QString &reply, CqdcReplyRecord &record)
{
    const bool ok = cut(reply, CqdcReplyLength);
    record.Head = headOf(reply);
    record.Account = TeskField(reply, 22, 16);
    record.Flag = TeskField(reply, 38, 1);
    record.Amount = TeskField(reply, 39, 10);
    record.CutOff = TeskField(reply, 49, 12);
    record.PassCutOff = TeskField(reply, 61, 1);
    record.Narrative = TeskField(reply, 62, 26);
    record.Text = reply;
    return ok;
}

bool UnwrapCqdcShort(QString &reply, CqdcShortReplyRecord &record)
{
    const bool ok = cut(reply, CqdcShortReplyLength);
    record.Head = headOf(reply);
    record.Account = TeskField(reply, 22, 16);
    record.CutOff = TeskField(reply, 38, 12);
    record.PassCutOff = TeskField(reply, 50, 1);
    record.Text = reply;
    return ok;
}

bool UnwrapClt(QString &reply, CltReplyRecord &record)
{
    const bool ok = cut(reply, CltReplyLength);
    record.Head = headOf(reply);
    record.CutOff = TeskField(reply, 22, 12);
    record.PassCutOff = TeskField(reply, 34, 1);
    record.Text = reply;
    return ok;
}

bool UnwrapARQT(QString &reply, CltReplyRecord &record)
{
    const bool ok = UnwrapClt(reply, record);
    const QString procedure = QStringLiteral("@UnwrapARQT");
    logHead(procedure, record.Head);
    frmLogger::instance().Info(procedure + QStringLiteral(" strCutoffTm:") + record.CutOff);
    frmLogger::instance().Info(procedure + QStringLiteral(" strCutoffFl:") + record.PassCutOff);
    return ok;
}

bool UnwrapRqt(QString &reply, RqtReplyRecord &record)
{
    const bool ok = cut(reply, RqtReplyLength);
    record.Head = headOf(reply);
    record.CutOff = TeskField(reply, 22, 12);
    record.PassCutOff = TeskField(reply, 34, 1);
    record.HostTotals = TeskField(reply, 35, 27);
    record.Text = reply;
    return ok;
}

bool UnwrapACQSAEXOEX(QString &reply, HeadReplyRecord &record)
{
    const bool ok = reply.size() >= HeadReplyLength;
    frmLogger::instance().Info(QStringLiteral("@UnwrapACQSAEXOEX  errst: ")
                               + (ok ? QStringLiteral("True") : QStringLiteral("False")));
    reply = reply.left(HeadReplyLength);
    frmLogger::instance().Info(QStringLiteral("@UnwrapACQSAEXOEX  rMsg: ") + reply);
    record.Head = headOf(reply);
    record.Text = reply;
    logHead(QStringLiteral("@UnwrapACQSAEXOEX"), record.Head);
    return ok;
}

bool UnwrapHead(QString &reply, HeadReplyRecord &record)
{
    const bool ok = cut(reply, HeadReplyLength);
    record.Head = headOf(reply);
    record.Text = reply;
    return ok;
}
