#pragma once

#include <QString>

#include <array>

// The fixed-width texts exchanged with the card host. Positions in the
// comments are 1-based. Every field is text except the program version, the
// device status values and the account types, which are written as their
// decimal text.

// Characters 1-23 of every request.
struct TeskRequestHead
{
    QString MsgType;                      // 1-4: "ARAD", "ACLT", "ARQT", "ACQS", "AOEX", "ACQD", "ACQC", "AAEX"
    QString TermNo;                       // 5-8: the machine id
    int ProgramVer = 0;                   // 9-11: 100..999
    QString RespSecs = QStringLiteral("00"); // 12-13: seconds of the previous exchange
    std::array<int, 7> DevStatus {};      // 14-20: one digit 0..3 each
    QString HeadEnd;                      // 21-23: "000", set by the wrappers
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
    QString ExcCode;   // 24-27
    QString LastReply; // 28-41: "YYYYMMDDHHMMSS" or fourteen "0"
};

// The customer reference field of a deposit request holds this many characters.
constexpr int TeskRefNoWidth = 20;

// ACQD and ACQC.
struct DepositRequestRecord
{
    TeskRequestHead Head;
    QString TermNo;      // 24-27
    QString TrxCode;     // 28-31: "0000", "4052", or the completion code
    QString Zeros8;      // 32-39: "00000000"
    QString BankCode;    // 40-42
    int AccType1 = 0;    // 43
    QString Acc1;        // 44-55
    int AccType2 = 0;    // 56
    QString CardBin;     // 57-62
    QString Acc2;        // 63-74
    QString CardIssue;   // 75-76
    QString PinRetry;    // 77
    QString CardExp;     // 78-81
    QString CardFlag;    // 82: "C" card read, "T" not
    QString Atsn;        // 83-85
    QString Amount;      // 86-95: cents
    QString RefNo;       // 96-115
    QString ChqLstTrx;   // 116-118
    QString Blanks3;     // 119-121: set by the wrapper
    QString TrxCode2;    // 122-125: ACQD last duration in seconds, ACQC the completion code
    QString Zeros2;      // 126-127: "00"
    QString DDataLen;    // 128-129
    QString DData;       // 130-144
};

// AAEX.
struct AexRequestRecord
{
    TeskRequestHead Head;
    QString BankCode;    // 24-26
    int AccType1 = 0;    // 27
    QString Acc1;        // 28-39
    int AccType2 = 0;    // 40
    QString CardBin;     // 41-46
    QString Acc2;        // 47-58
    QString CardIssue;   // 59-60
    QString PinRetry;    // 61
    QString CardExp;     // 62-65
    QString CardFlag;    // 66
    QString Zeros15;     // 67-81
    QString ExcCode;     // 82-85
    QString DDataLen;    // 86-87
    QString DData;       // 88-102
};

// Characters 1-21 of every reply.
struct TeskReplyHead
{
    QString TermNo;  // 1-4
    QString DtTm;    // 5-14: "yymmddhhmm"
    QString TrxProc; // 15-17
    QString RejCd;   // 18-21
};

// Each reply record carries the whole reply as it was cut (Text), so the
// characters the kiosk does not use travel with it.

struct RadReplyRecord
{
    TeskReplyHead Head;
    QString CardRanges; // 22-101: ten entries of card identifier (6), account identifier (1), bank selector (1)
    int AtsnCounter = 0; // 102-104
    QString AdScreens;  // 105-134: fifteen screen numbers of two digits
    QString CutOff;     // 143-154: "YYYYMMDDHHMM"
    QString PassCutOff; // 164
    QString Text;
};

// Accepted ACQD and ACQC.
struct CqdcReplyRecord
{
    TeskReplyHead Head;
    QString Account;    // 22-37
    QString Flag;       // 38
    QString Amount;     // 39-48
    QString CutOff;     // 49-60
    QString PassCutOff; // 61
    QString Narrative;  // 62-87
    QString Text;
};

// Rejected ACQD and ACQC.
struct CqdcShortReplyRecord
{
    TeskReplyHead Head;
    QString Account;    // 22-37
    QString CutOff;     // 38-49
    QString PassCutOff; // 50
    QString Text;
};

// ACLT, and accepted ARQT.
struct CltReplyRecord
{
    TeskReplyHead Head;
    QString CutOff;     // 22-33
    QString PassCutOff; // 34
    QString Text;
};

// Rejected ARQT.
struct RqtReplyRecord
{
    TeskReplyHead Head;
    QString CutOff;     // 22-33
    QString PassCutOff; // 34
    QString HostTotals; // 35-61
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
constexpr int RadCltLength = 23;
constexpr int RqtLength = 57;
constexpr int CqsLength = 151;
constexpr int OexLength = 41;
constexpr int DepositLength = 144;
constexpr int AexLength = 102;

// Reply lengths by layout.
constexpr int RadReplyLength = 168;
constexpr int CqdcReplyLength = 96;
constexpr int CqdcShortReplyLength = 60;
constexpr int CltReplyLength = 34;
constexpr int RqtReplyLength = 68;
constexpr int HeadReplyLength = 21;
