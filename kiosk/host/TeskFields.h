#pragma once

#include <span>
#include <string_view>

// The field layout of every message exchanged with the card host, one table
// per message: the builders, wrappers, parsers, validation, reply checks and
// the log mask look a field up here by its name (teskField) and never keep a
// position of their own. Positions are 1-based, as the host's documents and
// the record comments count them. A request's table starts after the 23
// characters of the request head, a reply's after the 21 of the reply head.

// How a builder brings a shorter value to its field's width.
enum class TeskFill {
    AsGiven,     // the value is made to measure, or filled by a rule of its own
    ZerosLeft,   // a number: zeros before it
    ZerosRight,  // zeros after it
    BlanksRight, // a text: blanks after it
};

// What the agent log shows of a field.
enum class TeskMask {
    Shown,
    KeepLast4, // digits but the last four become "*"
    AllDigits, // every digit becomes "*"
    Hidden,    // every character but blanks becomes "*"
};

struct TeskFieldSpec
{
    std::string_view name;
    int start; // 1-based
    int width;
    TeskFill fill = TeskFill::AsGiven;
    TeskMask mask = TeskMask::Shown;

    constexpr int last() const { return start + width - 1; }
};

using TeskLayout = std::span<const TeskFieldSpec>;

namespace TeskFields {

using F = TeskFill;
using M = TeskMask;

// ---- Requests ----

// Characters 1-23 of every request. ARAD and ACLT are the head alone.
inline constexpr TeskFieldSpec RequestHead[] = {
    { "MsgType", 1, 4 },   // "ARAD", "ACLT", "ARQT", "ACQS", "AOEX", "ACQD", "ACQC", "AAEX"
    { "TermNo", 5, 4 },    // the machine id
    { "ProgramVer", 9, 3 },
    { "RespSecs", 12, 2 }, // seconds of the previous exchange
    { "DevStatus", 14, 7 }, // one digit 0..3 per device
    { "HeadEnd", 21, 3 },
};

inline constexpr TeskFieldSpec RqtRequest[] = {
    { "Text", 24, 30, F::BlanksRight },
    { "Tail", 54, 4 },
};

inline constexpr TeskFieldSpec CqsRequest[] = {
    { "Statistics", 24, 128 },
};

inline constexpr TeskFieldSpec OexRequest[] = {
    { "ExcCode", 24, 4, F::ZerosLeft },
    { "LastReply", 28, 14 }, // "YYYYMMDDHHMMSS" or fourteen "0"
};

// ACQD and ACQC. An account field holds a card's digits in a layout of its
// own (the digits from the 5th, or "00" and those from the 7th): each keeps
// only its last 4 in the log, which are the card's last 4 whatever the
// layout, so the fields together with the card range (the first 6) never
// tell more than a masked card number does.
inline constexpr TeskFieldSpec DepositRequest[] = {
    { "TermNo", 24, 4 },
    { "TrxCode", 28, 4, F::ZerosLeft }, // "0000", "4052", or the completion code
    { "Zeros8", 32, 8 },
    { "BankCode", 40, 3 },
    { "AccType1", 43, 1 },
    { "Acc1", 44, 12, F::ZerosLeft, M::KeepLast4 },
    { "AccType2", 56, 1 },
    { "CardBin", 57, 6, F::ZerosRight },
    { "Acc2", 63, 12, F::ZerosLeft, M::KeepLast4 },
    { "CardIssue", 75, 2, F::ZerosLeft },
    { "PinRetry", 77, 1, F::ZerosRight },
    { "CardExp", 78, 4, F::ZerosLeft },
    { "CardFlag", 82, 1 }, // "C" card read, "T" not
    { "Atsn", 83, 3, F::ZerosLeft },
    { "Amount", 86, 10, F::ZerosLeft }, // cents
    { "RefNo", 96, 20, F::BlanksRight },
    { "ChqLstTrx", 116, 3, F::ZerosLeft },
    { "Blanks3", 119, 3 },
    { "TrxCode2", 122, 4 }, // ACQD the last duration in seconds, ACQC the completion code
    { "Zeros2", 126, 2 },
    { "DDataLen", 128, 2, F::ZerosLeft },
    { "DData", 130, 15, F::BlanksRight, M::Hidden },
};

// AAEX.
inline constexpr TeskFieldSpec AexRequest[] = {
    { "BankCode", 24, 3 },
    { "AccType1", 27, 1 },
    { "Acc1", 28, 12, F::ZerosLeft, M::KeepLast4 },
    { "AccType2", 40, 1 },
    { "CardBin", 41, 6, F::ZerosRight },
    { "Acc2", 47, 12, F::ZerosLeft, M::KeepLast4 },
    { "CardIssue", 59, 2, F::ZerosLeft },
    { "PinRetry", 61, 1, F::ZerosRight },
    { "CardExp", 62, 4, F::ZerosLeft },
    { "CardFlag", 66, 1 },
    { "Zeros15", 67, 15 },
    { "ExcCode", 82, 4, F::ZerosLeft },
    { "DDataLen", 86, 2, F::ZerosLeft },
    { "DData", 88, 15, F::BlanksRight, M::Hidden },
};

// ---- Replies ----

// Characters 1-21 of every reply; ACQS, AAEX and AOEX replies, and every
// rejected reply that carries only the head, are the head alone.
inline constexpr TeskFieldSpec ReplyHead[] = {
    { "TermNo", 1, 4 },
    { "DtTm", 5, 10 }, // "yymmddhhmm"
    { "TrxProc", 15, 3 },
    { "RejCd", 18, 4 },
};

inline constexpr TeskFieldSpec RadReply[] = {
    { "CardRanges", 22, 80 }, // ten of card identifier (6), account identifier (1), bank selector (1)
    { "AtsnCounter", 102, 3 },
    { "AdScreens", 105, 30 }, // fifteen screen numbers of two digits
    { "Unused1", 135, 8 },
    { "CutOff", 143, 12 }, // "YYYYMMDDHHMM"
    { "Unused2", 155, 9 },
    { "PassCutOff", 164, 1 },
    { "Unused3", 165, 4 },
};

// Accepted ACQD and ACQC. A reply's account carries the request's digits
// shifted by the account's type, so no digit of it is safe to log.
inline constexpr TeskFieldSpec CqdcReply[] = {
    { "Account", 22, 16, F::AsGiven, M::AllDigits },
    { "Flag", 38, 1 },
    { "Amount", 39, 10 },
    { "CutOff", 49, 12 },
    { "PassCutOff", 61, 1 },
    { "Narrative", 62, 26 },
    { "Unused", 88, 9 },
};

// Rejected ACQD and ACQC.
inline constexpr TeskFieldSpec CqdcShortReply[] = {
    { "Account", 22, 16, F::AsGiven, M::AllDigits },
    { "CutOff", 38, 12 },
    { "PassCutOff", 50, 1 },
    { "Unused", 51, 10 },
};

// ACLT, and accepted ARQT.
inline constexpr TeskFieldSpec CltReply[] = {
    { "CutOff", 22, 12 },
    { "PassCutOff", 34, 1 },
};

// Rejected ARQT.
inline constexpr TeskFieldSpec RqtReply[] = {
    { "CutOff", 22, 12 },
    { "PassCutOff", 34, 1 },
    { "HostTotals", 35, 27 },
    { "Unused", 62, 7 },
};

} // namespace TeskFields

// The field of a layout by its name; a name the layout lacks does not compile.
consteval const TeskFieldSpec &teskField(TeskLayout layout, std::string_view name)
{
    for (const TeskFieldSpec &field : layout) {
        if (field.name == name)
            return field;
    }
    throw "no such Tesk field";
}

// The length of a message whose layout ends with this table.
constexpr int teskLength(TeskLayout layout)
{
    return layout.back().last();
}

// Each field starts where the one before it ends: the tables leave no gap and
// no overlap, so a message is its fields side by side.
constexpr bool teskContiguous(TeskLayout layout, int first)
{
    for (const TeskFieldSpec &field : layout) {
        if (field.start != first || field.width <= 0)
            return false;
        first = field.start + field.width;
    }
    return true;
}

static_assert(teskContiguous(TeskFields::RequestHead, 1));
static_assert(teskContiguous(TeskFields::RqtRequest, teskLength(TeskFields::RequestHead) + 1));
static_assert(teskContiguous(TeskFields::CqsRequest, teskLength(TeskFields::RequestHead) + 1));
static_assert(teskContiguous(TeskFields::OexRequest, teskLength(TeskFields::RequestHead) + 1));
static_assert(teskContiguous(TeskFields::DepositRequest, teskLength(TeskFields::RequestHead) + 1));
static_assert(teskContiguous(TeskFields::AexRequest, teskLength(TeskFields::RequestHead) + 1));
static_assert(teskContiguous(TeskFields::ReplyHead, 1));
static_assert(teskContiguous(TeskFields::RadReply, teskLength(TeskFields::ReplyHead) + 1));
static_assert(teskContiguous(TeskFields::CqdcReply, teskLength(TeskFields::ReplyHead) + 1));
static_assert(teskContiguous(TeskFields::CqdcShortReply, teskLength(TeskFields::ReplyHead) + 1));
static_assert(teskContiguous(TeskFields::CltReply, teskLength(TeskFields::ReplyHead) + 1));
static_assert(teskContiguous(TeskFields::RqtReply, teskLength(TeskFields::ReplyHead) + 1));
