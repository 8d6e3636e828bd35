/*
 * Builds the card host's requests in stages: a head from the terminal data, body fields padded by
 * their layout, then a wrapper that turns the record into text. Deposit and account exception
 * requests take their account and card fields from the same two helpers, so a change there alters
 * both. Terminal and history arrive as snapshots; the two current() functions take them from the
 * program's shared settings, status and named values.
 */
#include "kiosk/host/TeskMessageBuilders.h"

#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/host/TeskWrappers.h"

namespace {

// A value brought to its field's width by the field's fill.
QString fitted(const TeskFieldSpec &field, const QString &value)
{
    switch (field.fill) {
    case TeskFill::ZerosLeft:
        return ZeroFill(value, field.width);
    case TeskFill::ZerosRight:
        return RightFill(value, field.width, QLatin1Char('0'));
    case TeskFill::BlanksRight:
        return RightFill(value, field.width);
    case TeskFill::AsGiven:
        break;
    }
    return value;
}

// The deposit and account exception requests fill their shared account and
// card fields alike.
consteval bool sameField(std::string_view name)
{
    // The start is left out of the comparison because a field may stand at different places in the
    // two layouts.
    const TeskFieldSpec &deposit = teskField(TeskFields::DepositRequest, name);
    const TeskFieldSpec &aex = teskField(TeskFields::AexRequest, name);
    return deposit.width == aex.width && deposit.fill == aex.fill;
}
// requestAccounts and requestCard fit by the deposit layout even when their result goes into an
// AAEX record. That holds only while these widths and fills agree, so a further shared field needs
// its name added here.
static_assert(sameField("Acc1") && sameField("Acc2") && sameField("CardBin") && sameField("CardIssue")
              && sameField("PinRetry") && sameField("CardExp") && sameField("DDataLen") && sameField("DData"));

consteval const TeskFieldSpec &depositField(std::string_view name)
{
    return teskField(TeskFields::DepositRequest, name);
}

// The account fields of deposit and account exception requests.
struct RequestAccounts
{
    int type1 = 0;
    QString acc1;
    int type2 = 0;
    QString acc2;
};

// Works in two passes: the account type shapes both numbers from the transaction's account, then a
// card that was read may replace the second number and its type. The first account is not touched
// by the card.
RequestAccounts requestAccounts(const TransHeadRecord &tr)
{
    const QString accNo = tr.straccno.trimmed();
    RequestAccounts accounts;
    accounts.type1 = tr.lngacctype;
    switch (tr.lngacctype) {
    case 1:
        // "1234567890" goes out as "001234567890" in both places.
        accounts.acc1 = QStringLiteral("00") + accNo;
        accounts.type2 = 1;
        accounts.acc2 = QStringLiteral("00") + accNo;
        break;
    case 2:
        accounts.acc1 = accNo;
        accounts.type2 = 2;
        accounts.acc2 = accNo;
        break;
    case 3:
        // For "1234567890123456" the first account is "567890123456" and the second
        // "007890123456". mid() gives an empty text when the number ends before the cut.
        accounts.acc1 = accNo.mid(4);
        accounts.type2 = 3;
        accounts.acc2 = QStringLiteral("00") + accNo.mid(6);
        break;
    default:
        // Any other type goes out as type 1, but the number stays as it is, without the "00" that
        // case 1 adds.
        accounts.type1 = 1;
        accounts.type2 = 1;
        accounts.acc1 = accNo;
        accounts.acc2 = accNo;
        break;
    }
    // A card read for the transaction gives the second account.
    if (tr.blncardaccess) {
        const QString pan = tr.strpancard.trimmed();
        // The length of the card number decides the type: 10 gives 1, 12 gives 2 and 16 gives 3.
        // With another length the second account keeps what the switch chose. A 16-digit number is
        // reduced to its last ten digits after "00", as in case 3.
        if (pan.size() == 10) {
            accounts.type2 = 1;
            accounts.acc2 = QStringLiteral("00") + pan;
        } else if (pan.size() == 12) {
            accounts.type2 = 2;
            accounts.acc2 = pan;
        } else if (pan.size() == 16) {
            accounts.type2 = 3;
            accounts.acc2 = QStringLiteral("00") + pan.mid(6, 10);
        }
    }
    // Fitted last, so that the cuts and prefixes above work on the bare number and not on fill
    // characters.
    accounts.acc1 = fitted(depositField("Acc1"), accounts.acc1);
    accounts.acc2 = fitted(depositField("Acc2"), accounts.acc2);
    return accounts;
}

// The card fields shared by deposit and account exception requests.
struct RequestCard
{
    QString bin;
    QString issue;
    QString pinRetry;
    QString expiry;
    QString flag;
    QString dataLength;
    QString data;
};

// The first four fields are sent whether or not a card was read; the flag, the discretionary data
// and its length depend on blncardaccess.
RequestCard requestCard(const Deposit &deposit)
{
    const TransHeadRecord &tr = deposit.tr;
    RequestCard card;
    card.bin = fitted(depositField("CardBin"), tr.strcardbin.trimmed());
    card.issue = fitted(depositField("CardIssue"), tr.strcardissue.trimmed());
    card.pinRetry = fitted(depositField("PinRetry"), tr.strcardpinretry.trimmed());
    card.expiry = fitted(depositField("CardExp"), tr.strcardexp.trimmed());
    if (tr.blncardaccess) {
        card.flag = QStringLiteral("C");
        // Counts the data before it is padded, so 20 characters give 20 whatever the width of the
        // data field.
        card.dataLength = fitted(depositField("DDataLen"), QString::number(deposit.DiscretionaryData.size()));
        card.data = fitted(depositField("DData"), deposit.DiscretionaryData);
    } else {
        card.flag = QStringLiteral("T");
        // A constant here, not a count: the data field is fitted from an empty text.
        card.dataLength = QStringLiteral("03");
        card.data = fitted(depositField("DData"), QString());
    }
    return card;
}

// The last transaction's duration in seconds as four digits; "0000" before
// the first transaction.
QString lastDuration(const DepositHistory &history)
{
    const QString seconds = history.lastElapsedSeconds.trimmed();
    if (!IsAsciiDigits(seconds))
        return QStringLiteral("0000");
    constexpr int width = depositField("TrxCode2").width;
    // Unlike the fitted fields, this one is cut: "75" gives "0075", while "12345" keeps its last
    // four digits, "2345".
    return ZeroFill(seconds, width).right(width);
}

} // namespace

QString ZeroFill(const QString &digits, int width)
{
    return digits.size() >= width ? digits : QString(width - digits.size(), QLatin1Char('0')) + digits;
}

QString RightFill(const QString &text, int width, QChar fill)
{
    return text.size() >= width ? text : text + QString(width - text.size(), fill);
}

TeskTerminal TeskTerminal::current()
{
    // The values are matched to the members by position, so this list must follow the order of the
    // declaration.
    return { SP.strMachID, SP.intProgramVer, SP.strBankCode, KioskStatus::instance().deviceStatus() };
}

DepositHistory DepositHistory::current()
{
    // Both members are texts, so swapping the two values would still compile and send the cheque
    // count as the duration.
    return { GetNVR(QStringLiteral("LstTrxElapseTm")), GetNVR(QStringLiteral("strChqLstTrx")) };
}

TeskRequestHead BuildTeskHead(const QString &msgType, const TeskTerminal &terminal, bool machIdAsFourDigits,
                              bool cutProgramVersion)
{
    TeskRequestHead head;
    head.MsgType = msgType;
    const QString &machId = terminal.machId;
    constexpr int termNoWidth = teskField(TeskFields::RequestHead, "TermNo").width;
    // Of the builders below, those for ARAD and AOEX ask for the leading zeros. An id that is not
    // all digits is passed on unchanged even then.
    head.TermNo = machIdAsFourDigits && IsAsciiDigits(machId) ? ZeroFill(machId, termNoWidth) : machId;
    // The cut goes through the decimal text: 1234 becomes "123" and then 123, while 12 stays 12.
    head.ProgramVer = cutProgramVersion ? QString::number(terminal.programVer).left(3).toInt() : terminal.programVer;
    head.RespSecs = QStringLiteral("00");
    head.DevStatus = terminal.devStatus;
    return head;
}

DepositRequestRecord BuildCQDCRecord(const QString &trxType, const QString &trxCorrCd, const Deposit &deposit,
                                     const TeskTerminal &terminal, const DepositHistory &history)
{
    const TransHeadRecord &tr = deposit.tr;
    const bool isRequest = trxType == QLatin1String("ACQD");
    DepositRequestRecord record;
    record.Head = BuildTeskHead(isRequest ? QStringLiteral("ACQD") : QStringLiteral("ACQC"), terminal, false, true);
    // The machine id is sent twice, in the head and here. The head is built without leading zeros,
    // so the two agree.
    record.TermNo = terminal.machId;
    record.TrxCode = fitted(depositField("TrxCode"), trxCorrCd.trimmed());
    record.Zeros8 = QStringLiteral("00000000");
    // A completion repeats the code fitted above, so TrxCode must be set before this line. A
    // request uses the field for the previous deposit's duration instead.
    record.TrxCode2 = isRequest ? lastDuration(history) : record.TrxCode;
    record.BankCode = terminal.bankCode;

    const RequestAccounts accounts = requestAccounts(tr);
    record.AccType1 = accounts.type1;
    record.Acc1 = accounts.acc1;
    record.AccType2 = accounts.type2;
    record.Acc2 = accounts.acc2;

    const RequestCard card = requestCard(deposit);
    record.CardBin = card.bin;
    record.CardIssue = card.issue;
    record.PinRetry = card.pinRetry;
    record.CardExp = card.expiry;
    record.CardFlag = card.flag;
    record.DDataLen = card.dataLength;
    record.DData = card.data;

    record.Atsn = fitted(depositField("Atsn"), QString::number(tr.intatsn));
    record.Amount = fitted(depositField("Amount"), QString::number(tr.curttlamt));
    // The reference is not trimmed, so blanks in it count towards the width.
    record.RefNo = fitted(depositField("RefNo"), tr.strrefno);
    const QString lastCheques = history.lastChequeCount.trimmed();
    // A stored count that is not a number is sent as zero, filled to the width, instead of putting
    // stray characters into the request.
    record.ChqLstTrx
        = fitted(depositField("ChqLstTrx"), IsAsciiDigits(lastCheques) ? lastCheques : QStringLiteral("0"));
    record.Zeros2 = QStringLiteral("00");
    // Head.HeadEnd and Blanks3 are still empty at this point; the record is complete only after
    // the wrapper has set them.
    return record;
}

QString BuildCQDCText(const QString &trxType, const QString &trxCorrCd, const Deposit &deposit,
                      const TeskTerminal &terminal, const DepositHistory &history)
{
    DepositRequestRecord record = BuildCQDCRecord(trxType, trxCorrCd, deposit, terminal, history);
    return WrapCqdCqc(record);
}

QString BuildAEXText(const QString &excd, const Deposit &deposit, const TeskTerminal &terminal)
{
    AexRequestRecord record;
    record.Head = BuildTeskHead(QStringLiteral("AAEX"), terminal, false, true);
    record.BankCode = terminal.bankCode;
    // Derived as for a deposit request, so both requests name the same accounts for the same
    // deposit.
    const RequestAccounts accounts = requestAccounts(deposit.tr);
    record.AccType1 = accounts.type1;
    record.Acc1 = accounts.acc1;
    record.AccType2 = accounts.type2;
    record.Acc2 = accounts.acc2;
    const RequestCard card = requestCard(deposit);
    record.CardBin = card.bin;
    record.CardIssue = card.issue;
    record.PinRetry = card.pinRetry;
    record.CardExp = card.expiry;
    record.CardFlag = card.flag;
    record.Zeros15 = QStringLiteral("000000000000000");
    // Fitted by the AAEX layout itself, since this code is not among the fields checked against
    // the deposit layout.
    record.ExcCode = fitted(teskField(TeskFields::AexRequest, "ExcCode"), excd.trimmed());
    record.DDataLen = card.dataLength;
    record.DData = card.data;
    return WrapAex(record);
}

QString BuildOEXText(const QString &excd, const QDateTime &lastReply, const TeskTerminal &terminal)
{
    OexRequestRecord record;
    record.Head = BuildTeskHead(QStringLiteral("AOEX"), terminal, true, true);
    record.ExcCode = fitted(teskField(TeskFields::OexRequest, "ExcCode"), excd.trimmed());
    // Tests the trimmed and fitted code, not excd, so blanks around the caller's code make no
    // difference.
    const bool withReplyTime = record.ExcCode == QLatin1String("2011") || record.ExcCode == QLatin1String("2116");
    // The time is used only if the code calls for it and a reply has been recorded. Both outcomes
    // are fourteen characters long, so the length of the request does not depend on the choice.
    record.LastReply = withReplyTime && lastReply.isValid() ? lastReply.toString(QStringLiteral("yyyyMMddHHmmss"))
                                                            : QString(14, QLatin1Char('0'));
    return WrapOex(record);
}

QString BuildRADText(const TeskTerminal &terminal)
{
    TeskRequestHead head = BuildTeskHead(QStringLiteral("ARAD"), terminal, true, true);
    return WrapRadClt(head);
}

QString BuildCLTText(const TeskTerminal &terminal)
{
    // The program version is sent uncut here: 1234 stays 1234, where ARAD would carry 123.
    TeskRequestHead head = BuildTeskHead(QStringLiteral("ACLT"), terminal, false, false);
    return WrapRadClt(head);
}

QString BuildCQSText(const QString &statistics, const TeskTerminal &terminal)
{
    CqsRequestRecord record;
    record.Head = BuildTeskHead(QStringLiteral("ACQS"), terminal, false, true);
    // Passed on without fitting, so the caller is responsible for its length.
    record.Statistics = statistics;
    return WrapCqs(record);
}

QString BuildRQTText(const QString &text, const TeskTerminal &terminal)
{
    RqtRequestRecord record;
    record.Head = BuildTeskHead(QStringLiteral("ARQT"), terminal, false, false);
    // The tail keeps the "0000" its record starts with, so head and text are all that need
    // setting.
    record.Text = fitted(teskField(TeskFields::RqtRequest, "Text"), text);
    return WrapRqt(record);
}
