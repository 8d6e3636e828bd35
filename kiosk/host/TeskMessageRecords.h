#pragma once

#include "kiosk/host/TeskFields.h"

#include <QString>

#include <array>

// The fixed-width texts exchanged with the card host, field by field; where
// each field stands is in TeskFields.h. Every field is text except the
// program version, the device status values and the account types, which
// are written as their decimal text.

// The head of every request.
struct TeskRequestHead
{
    QString MsgType;                      // "ARAD", "ACLT", "ARQT", "ACQS", "AOEX", "ACQD", "ACQC", "AAEX"
    QString TermNo;                       // the machine id
    int ProgramVer = 0;                   // 100..999
    QString RespSecs = QStringLiteral("00"); // seconds of the previous exchange
    std::array<int, 7> DevStatus {};      // one digit 0..3 each
    QString HeadEnd;                      // "000", set by the wrappers
};

// ARQT: the head, a 30-character text, "0000".
struct RqtRequestRecord
{
    TeskRequestHead Head;
    QString Text;
    QString Tail = QStringLiteral("0000");
};

// ACQS: the head and the terminal statistics record as given.
struct CqsRequestRecord
{
    TeskRequestHead Head;
    QString Statistics;
};

// AOEX: the head, the exception code and the last reply moment.
struct OexRequestRecord
{
    TeskRequestHead Head;
    QString ExcCode;
    QString LastReply; // "YYYYMMDDHHMMSS" or fourteen "0"
};

// The customer reference field of a deposit request holds this many characters.
constexpr int TeskRefNoWidth = teskField(TeskFields::DepositRequest, "RefNo").width;

// ACQD and ACQC.
struct DepositRequestRecord
{
    TeskRequestHead Head;
    QString TermNo;
    QString TrxCode;     // "0000", "4052", or the completion code
    QString Zeros8;      // "00000000"
    QString BankCode;
    int AccType1 = 0;
    QString Acc1;
    int AccType2 = 0;
    QString CardBin;
    QString Acc2;
    QString CardIssue;
    QString PinRetry;
    QString CardExp;
    QString CardFlag;    // "C" card read, "T" not
    QString Atsn;
    QString Amount;      // cents
    QString RefNo;
    QString ChqLstTrx;
    QString Blanks3;     // set by the wrapper
    QString TrxCode2;    // ACQD last duration in seconds, ACQC the completion code
    QString Zeros2;      // "00"
    QString DDataLen;
    QString DData;
};

// AAEX.
struct AexRequestRecord
{
    TeskRequestHead Head;
    QString BankCode;
    int AccType1 = 0;
    QString Acc1;
    int AccType2 = 0;
    QString CardBin;
    QString Acc2;
    QString CardIssue;
    QString PinRetry;
    QString CardExp;
    QString CardFlag;
    QString Zeros15;
    QString ExcCode;
    QString DDataLen;
    QString DData;
};

// The head of every reply.
struct TeskReplyHead
{
    QString TermNo;
    QString DtTm;    // "yymmddhhmm"
    QString TrxProc;
    QString RejCd;
};

// Each reply record carries the whole reply as it was cut (Text), so the
// characters the kiosk does not use travel with it.

struct RadReplyRecord
{
    TeskReplyHead Head;
    QString CardRanges; // ten entries of card identifier (6), account identifier (1), bank selector (1)
    int AtsnCounter = 0;
    QString AdScreens;  // fifteen screen numbers of two digits
    QString CutOff;     // "YYYYMMDDHHMM"
    QString PassCutOff;
    QString Text;
};

// Accepted ACQD and ACQC.
struct CqdcReplyRecord
{
    TeskReplyHead Head;
    QString Account;
    QString Flag;
    QString Amount;
    QString CutOff;
    QString PassCutOff;
    QString Narrative;
    QString Text;
};

// Rejected ACQD and ACQC.
struct CqdcShortReplyRecord
{
    TeskReplyHead Head;
    QString Account;
    QString CutOff;
    QString PassCutOff;
    QString Text;
};

// ACLT, and accepted ARQT.
struct CltReplyRecord
{
    TeskReplyHead Head;
    QString CutOff;
    QString PassCutOff;
    QString Text;
};

// Rejected ARQT.
struct RqtReplyRecord
{
    TeskReplyHead Head;
    QString CutOff;
    QString PassCutOff;
    QString HostTotals;
    QString Text;
};

// ACQS, AAEX and AOEX, and every rejected reply that carries only the head.
struct HeadReplyRecord
{
    TeskReplyHead Head;
    QString Text;
};

// The replies as the host agent last cut them: each new reply overwrites
// its record.
struct TeskMessageRecords
{
    RadReplyRecord Rad;
    CqdcReplyRecord Cqdc;
    CqdcShortReplyRecord CqdcShort;
    CltReplyRecord Clt;
    RqtReplyRecord Rqt;
    HeadReplyRecord HeadOnly;
};

// Request lengths by type.
constexpr int RadCltLength = teskLength(TeskFields::RequestHead);
constexpr int RqtLength = teskLength(TeskFields::RqtRequest);
constexpr int CqsLength = teskLength(TeskFields::CqsRequest);
constexpr int OexLength = teskLength(TeskFields::OexRequest);
constexpr int DepositLength = teskLength(TeskFields::DepositRequest);
constexpr int AexLength = teskLength(TeskFields::AexRequest);

// Reply lengths by layout.
constexpr int RadReplyLength = teskLength(TeskFields::RadReply);
constexpr int CqdcReplyLength = teskLength(TeskFields::CqdcReply);
constexpr int CqdcShortReplyLength = teskLength(TeskFields::CqdcShortReply);
constexpr int CltReplyLength = teskLength(TeskFields::CltReply);
constexpr int RqtReplyLength = teskLength(TeskFields::RqtReply);
constexpr int HeadReplyLength = teskLength(TeskFields::ReplyHead);
