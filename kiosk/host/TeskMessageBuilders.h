#pragma once

#include "kiosk/host/TeskMessageRecords.h"

#include <QDateTime>

#include <array>

struct Deposit;

// The request texts of the card host, built from what they are given: the
// machine (TeskTerminal), the deposit (Deposit) and what the kiosk keeps of
// the deposits before it (DepositHistory). The builders read and write
// nothing else. Every field is fitted to its width: short values are filled
// (numbers with "0" on the left, texts with blanks on the right), but a value
// that is too long is never cut, so the text is refused by the validation
// rather than carrying a changed amount, account or reference.

// What a request's head carries of the machine.
struct TeskTerminal
{
    QString machId;
    int programVer = 0;
    QString bankCode;
    // The seven device status digits.
    std::array<int, 7> devStatus {};

    // The machine as the system parameters, the receipt printer's state and
    // the pocket bookkeeping have it now.
    static TeskTerminal current();
};

// What a deposit request carries of the deposits before it, as the named
// values keep them: the last one's duration in seconds and its cheque count.
struct DepositHistory
{
    QString lastElapsedSeconds;
    QString lastChequeCount;

    static DepositHistory current();
};

// The head of a request. machIdAsFourDigits: a numeric machine id of fewer
// than four digits gets leading zeros. cutProgramVersion: the head carries
// the program version's first three digits.
TeskRequestHead BuildTeskHead(const QString &msgType, const TeskTerminal &terminal, bool machIdAsFourDigits,
                              bool cutProgramVersion);

// ACQD (trxType "ACQD") or ACQC (any other type, trxCorrCd the completion
// code) of the deposit, as a record and as the text sent.
DepositRequestRecord BuildCQDCRecord(const QString &trxType, const QString &trxCorrCd, const Deposit &deposit,
                                     const TeskTerminal &terminal, const DepositHistory &history);
QString BuildCQDCText(const QString &trxType, const QString &trxCorrCd, const Deposit &deposit,
                      const TeskTerminal &terminal, const DepositHistory &history);
// The account exception request of the deposit.
QString BuildAEXText(const QString &excd, const Deposit &deposit, const TeskTerminal &terminal);
// lastReply goes into the text for the codes "2011" and "2116" (fourteen "0"
// while there has been no reply yet), fourteen "0" for every other code.
QString BuildOEXText(const QString &excd, const QDateTime &lastReply, const TeskTerminal &terminal);
QString BuildRADText(const TeskTerminal &terminal);
QString BuildCLTText(const TeskTerminal &terminal);
QString BuildCQSText(const QString &statistics, const TeskTerminal &terminal);
QString BuildRQTText(const QString &text, const TeskTerminal &terminal);

// Left-fills a number text with "0" to the width; a longer text stays as it is.
QString ZeroFill(const QString &digits, int width);
// Right-fills a text with blanks (or fill) to the width; a longer text stays as it is.
QString RightFill(const QString &text, int width, QChar fill = QLatin1Char(' '));
