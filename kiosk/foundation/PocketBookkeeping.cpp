/*
 * Decides which scanner pocket may take a cheque, from the counts and full marks in table CHQBIN.
 * UpdateBin raises the counts; GetBinStatus, RefreshBinInfo and RetractBinInfo compare them with
 * the limits, mark what is over and copy the result into the shared kiosk status. A limit that is
 * crossed therefore shows only at the next of these checks. Database errors are thrown by the two
 * checked helpers and caught in each public function that uses them, which logs them and falls
 * back to the answer that accepts no cheque where it has one to give.
 */
#include "kiosk/foundation/PocketBookkeeping.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

#include <QList>

namespace {

constexpr int RetractBin = 0;
constexpr int FirstPocket = 1;
constexpr int LastPocket = 4;
// Places among the pockets' digits of the device status.
constexpr int UnusedDigit = 4;
// An index into pocketDigits, which deviceStatus places after the printer's digit: place 5 is the
// seventh value sent to the host.
constexpr int RetractDigit = 5;

PocketState &pockets()
{
    return KioskStatus::instance().pockets;
}

// The place is not range-checked; it must be 0 to 5, the size of pocketDigits.
int &statusDigit(int place)
{
    return KioskStatus::instance().pocketDigits[std::size_t(place)];
}

int pocketDigit(int binNo)
{
    return binNo - 1; // pockets 1 to 4 come first
}


// A query that fails is a failure of the procedure, never an empty result.
Recordset checkedQuery(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = GetRst(gSettings.database(), sql, params);
    if (rs.isFailed())
        throw ZarnError(3021, QStringLiteral("SQLite"), rs.error());
    return rs;
}

// Turns a false result into an exception, so that callers handle reads and writes in one catch
// block.
void checkedExecute(const QString &sql, const QVariantList &params, const QString &procedure)
{
    if (!gSettings.database().execute(sql, params, procedure))
        throw ZarnError(3021, QStringLiteral("SQLite"), QStringLiteral("Statement failed: ") + sql);
}

// A pocket found over its limit or marked full is reported to the host.
void reportPocketFull(int binNo)
{
    // Pocket 1 gives 2230, pocket 4 gives 2233.
    LogException(QStringLiteral("OEX"), QStringLiteral("H"), QString::number(2230 + binNo - 1), QString());
}

} // namespace

// Looks at the stored mark only, not at the count. A missing row is raised as an error and so ends
// as "full" in the catch below.
bool isBinFull(int binNo)
{
    try {
        const Recordset rs = checkedQuery(QStringLiteral("SELECT BIN_FULL FROM CHQBIN WHERE BIN_NO = ?"), { binNo });
        if (!rs.hasRows())
            throw ZarnError(3021, QStringLiteral("SQLite"), QStringLiteral("No CHQBIN row for bin ") + QString::number(binNo));
        if (rs[QStringLiteral("BIN_FULL")].toInt() != 0) {
            frmLogger::instance().Error(QStringLiteral("Bin#%1 is full (software).").arg(binNo));
            return true;
        }
        frmLogger::instance().Info(QStringLiteral("Bin#%1 is NOT full (software).").arg(binNo));
        return false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("isBinFull"));
        return true;
    }
}

int SortBinArrangement(const QString &bankCode)
{
    try {
        QString code = bankCode.trimmed();
        bool numeric = false;
        const qlonglong number = code.toLongLong(&numeric);
        // Brings numeric codes to one form before the comparison: "7" and "0007" both become
        // "007". A code that is not a number is compared as it stands, trimmed.
        if (numeric && number >= 0)
            code = QString::number(number).rightJustified(3, QLatin1Char('0'));

        // Own-bank cheques: pocket 1, then pocket 4. Other banks' cheques:
        // pockets 2, 3 and 4. A cheque never goes into a pocket marked full
        // nor into another clearing's pocket; with none left it goes back.
        const QList<int> order = code == OwnBankClearingCode ? QList<int> { 1, 4 } : QList<int> { 2, 3, 4 };
        // The order of the list is the order of preference, and each pocket's mark is read from
        // the table at the moment it is tried.
        for (const int pocket : order) {
            if (!isBinFull(pocket))
                return pocket;
        }
        return NoPocket;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SortBinArrangement"));
        return NoPocket;
    }
}

void GetBinStatus()
{
    try {
        // Starts from the worst case, so a query that fails leaves all four pockets counted as
        // full.
        pockets().blnAllBinFull = true;
        statusDigit(UnusedDigit) = 0;
        // A pocket that the table does not report stays counted as full.
        for (int bin = FirstPocket; bin <= LastPocket; ++bin)
            statusDigit(pocketDigit(bin)) = 1;

        // The highest count comes first, so the fullest pocket that still has room is chosen and
        // pockets fill one after another; equal counts give the lower number. With counts 10, 40,
        // 40, 0 and a limit of 50, pocket 2 becomes the current one.
        Recordset rs = checkedQuery(QStringLiteral("SELECT BIN_NO, CHQ_NO, BIN_FULL FROM CHQBIN WHERE BIN_NO <> 0 "
                                                   "ORDER BY CHQ_NO DESC, BIN_NO ASC"));
        for (; !rs.EOF_(); rs.MoveNext()) {
            const int bin = rs[QStringLiteral("BIN_NO")].toInt();
            const int count = rs[QStringLiteral("CHQ_NO")].toInt();
            const bool markedFull = rs[QStringLiteral("BIN_FULL")].toInt() != 0;
            // Must come before the digits are touched: a row for bin 9 would index place 8, past
            // the end of the array.
            if (bin < FirstPocket || bin > LastPocket)
                continue;
            // A count equal to the limit still passes; the pocket is full from one more.
            if (!markedFull && count <= SP.intBinThreshold) {
                // The flag also means that no pocket has been chosen yet. Only the first usable
                // row sets the current pocket, while the loop goes on to give the others their
                // digits.
                if (pockets().blnAllBinFull) {
                    pockets().blnAllBinFull = false;
                    pockets().CurrentBin = bin;
                    pockets().CurrentBinCount = count;
                }
                statusDigit(pocketDigit(bin)) = 0;
            } else {
                MarkBinFull(bin);
                reportPocketFull(bin);
                statusDigit(pocketDigit(bin)) = 1;
            }
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetBinStatus"));
    }
}

// Unlike GetBinStatus it leaves out pockets already marked, stops at the first usable one and does
// not touch the status digits.
void RefreshBinInfo()
{
    try {
        pockets().blnAllBinFull = true;
        Recordset rs = checkedQuery(QStringLiteral("SELECT BIN_NO, CHQ_NO FROM CHQBIN WHERE BIN_NO <> 0 AND BIN_FULL = 0 "
                                                   "ORDER BY CHQ_NO DESC, BIN_NO ASC"));
        for (; !rs.EOF_(); rs.MoveNext()) {
            const int bin = rs[QStringLiteral("BIN_NO")].toInt();
            const int count = rs[QStringLiteral("CHQ_NO")].toInt();
            if (bin < FirstPocket || bin > LastPocket)
                continue;
            if (count <= SP.intBinThreshold) {
                pockets().blnAllBinFull = false;
                pockets().CurrentBin = bin;
                pockets().CurrentBinCount = count;
                return;
            }
            // Once marked, the pocket no longer comes up in this query, and the loop tries the
            // next one.
            MarkBinFull(bin);
            reportPocketFull(bin);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("RefreshBinInfo"));
    }
}

bool RetractBinInfo(int &count)
{
    try {
        // Full until the count proves otherwise: a failed read or a missing row returns true, with
        // the caller's count unchanged.
        pockets().blnRetBinFull = true;
        statusDigit(RetractDigit) = 1;
        const Recordset rs = checkedQuery(QStringLiteral("SELECT CHQ_NO FROM CHQBIN WHERE BIN_NO = ?"), { RetractBin });
        if (!rs.hasRows())
            throw ZarnError(3021, QStringLiteral("SQLite"), QStringLiteral("No CHQBIN row for the retract bin"));
        count = rs[QStringLiteral("CHQ_NO")].toInt();
        // Only the count decides; an earlier BIN_FULL mark is not looked at.
        if (count <= SP.intRetractBin) {
            statusDigit(RetractDigit) = 0;
            pockets().blnRetBinFull = false;
        } else {
            MarkBinFull(RetractBin);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("RetractBinInfo"));
    }
    return pockets().blnRetBinFull;
}

// A failure is logged and not passed on, so the loops that call this go on to the next pocket.
void MarkBinFull(int binNo)
{
    try {
        checkedExecute(QStringLiteral("UPDATE CHQBIN SET BIN_FULL = 1 WHERE BIN_NO = ?"), { binNo },
                       QStringLiteral("MarkBinFull"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("MarkBinFull"));
    }
}

// Changes the table only. The pocket state in memory keeps its old values until the next check
// reads the counts again.
bool BinIsClear(const QString &binNo)
{
    try {
        if (binNo.trimmed().isEmpty()) {
            // Bin 0 is left out here; it is emptied only when named, by the text "0".
            checkedExecute(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = 0, BIN_FULL = 0 WHERE BIN_NO <> 0"), {},
                           QStringLiteral("BinIsClear"));
            return true;
        }
        bool ok = false;
        const int bin = binNo.trimmed().toInt(&ok);
        if (!ok)
            throw ZarnError(13, QStringLiteral("ZarnKiosk"), QStringLiteral("Type mismatch: ") + binNo);
        checkedExecute(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = 0, BIN_FULL = 0 WHERE BIN_NO = ?"), { bin },
                       QStringLiteral("BinIsClear"));
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BinIsClear"));
        return false;
    }
}

void UpdateBin(int binNo, int count)
{
    try {
        // The addition is done inside the statement, so no count read earlier can overwrite a
        // newer one. BIN_FULL is not changed here.
        checkedExecute(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = CHQ_NO + ? WHERE BIN_NO = ?"), { count, binNo },
                       QStringLiteral("UpdateBin"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("UpdateBin"));
    }
}

void AddToRetractBin(int count)
{
    UpdateBin(RetractBin, count);
}

void AddToCurrentBin()
{
    // The table and the count in memory go up together, without a new query.
    UpdateBin(pockets().CurrentBin, 1);
    ++pockets().CurrentBinCount;
}

const PocketState &pocketState()
{
    // A live reference, not a copy: a caller that keeps it sees later changes.
    return pockets();
}

void SetCurrentBin(int binNo)
{
    pockets().CurrentBin = binNo;
}
