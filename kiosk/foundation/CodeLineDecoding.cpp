/*
 * Turns the scanner's code line records into checked cheque fields. DecodeCodeline comes first: it
 * finds the document number, stores the code line in that record and, when the line has three
 * on-us symbols, cuts off what stands before the first. GetCodeLineData then splits the stored
 * line at its symbols and checks the parts against the lengths in gSettings and, for bank and
 * cheque type, against the database. It also needs the uncut line, as codeLineField takes it from
 * a record, because the check digit stands in the part that is cut off. Refusals are logged and
 * come back as false.
 */
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/TextFunctions.h"

#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

#include <QStringList>

namespace {

// The code line is plain text in which these letters stand for the E-13B symbols and '?' for a
// character that was not read.
constexpr QChar OnUs = QLatin1Char('o');
constexpr QChar Transit = QLatin1Char('t');
constexpr QChar Dash = QLatin1Char('d');
constexpr QChar Amount = QLatin1Char('a');
constexpr QChar Unread = QLatin1Char('?');

// A comma-separated list of allowed lengths; an entry that is not a number
// never matches.
bool lengthAllowed(const QString &list, qsizetype length)
{
    // With "6, 8" a length of 8 matches the second entry once its blank is trimmed. An empty list
    // splits into one empty entry, which is no number, so it allows no length.
    const QStringList entries = list.trimmed().split(QLatin1Char(','));
    for (const QString &entry : entries) {
        bool ok = false;
        const int allowed = entry.trimmed().toInt(&ok);
        if (ok && allowed == length)
            return true;
    }
    return false;
}

// Up to two unread symbols may stand in a number; the third refuses it.
bool hasThreeUnread(const QString &text)
{
    return text.count(Unread) >= 3;
}

QString withoutUnread(QString text)
{
    return text.remove(Unread);
}

void fail(const QString &line)
{
    // Writes the log line and nothing else; the caller has to return false itself.
    frmLogger::instance().Error(line);
}

// Whether the query found a row; a failed query (already written to the log
// by GetRst) counts as not found, so the cheque goes back.
bool rowExists(const QString &sql, const QString &value)
{
    // The throw ends in GetCodeLineData's catch, so without a database the cheque is refused as
    // well.
    if (!gSettings.DBConn)
        throw ZarnError(3704, QStringLiteral("ZarnKiosk"), QStringLiteral("The database is not open."));
    return GetRst(*gSettings.DBConn, sql, { value }).hasRows();
}

bool chequeTypeKnown(const QString &type)
{
    return rowExists(QStringLiteral("SELECT CODE FROM CHEQUE_TYPE WHERE CODE = ?"), type);
}

// The cheque type checks, with the numbers of the two places they run.
bool takeChequeType(ChequeDoc &doc, const QString &type, const char *unreadNo, const char *unknownNo)
{
    // One unread symbol is enough to refuse a type, since it is looked up exactly as read.
    if (type.contains(Unread)) {
        fail(QStringLiteral("GetCodeLineData#%1. Able to obtain the correct cheque type length but it contains '?'. Value: ")
                 .arg(QLatin1String(unreadNo))
             + type);
        return false;
    }
    if (!chequeTypeKnown(type)) {
        fail(QStringLiteral("GetCodeLineData#%1. Able to obtain the cheque type but it doesn't exist in the database. Value: ")
                 .arg(QLatin1String(unknownNo))
             + type);
        return false;
    }
    doc.ChqType = type;
    return true;
}

QString orBlank(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("BLANK") : value;
}

} // namespace

QString codeLineField(const QString &record)
{
    const QStringList fields = record.split(QLatin1Char('|'));
    return fields.size() > 1 ? fields.at(1).trimmed() : QString();
}

QString bankNumberKey(const QString &bankCode)
{
    const QString code = bankCode.trimmed();
    if (!IsAsciiDigits(code))
        return code;
    QString digits = code;
    // "0001" loses one zero and becomes "001", "7" is filled up to "007", and "1234" stays as it
    // is.
    while (digits.size() > 3 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.rightJustified(3, QLatin1Char('0'));
}

int DecodeCodeline(const QString &record, QVector<ChequeDoc> &docs)
{
    try {
        const QStringList fields = record.split(QLatin1Char('|'));
        // "|o123456o001d0123t|5|" splits into an empty field, the code line, "5" and another empty
        // field, so the document number is field 2.
        if (fields.size() < 3)
            throw ZarnError(9, QStringLiteral("ZarnKiosk"), QStringLiteral("Subscript out of range"));
        bool ok = false;
        const int docId = fields.at(2).trimmed().toInt(&ok);
        // toInt gives 0 on failure too, and 0 is a real document; only ok tells them apart.
        if (!ok)
            throw ZarnError(13, QStringLiteral("ZarnKiosk"), QStringLiteral("Type mismatch"));
        if (!isChequeDocId(docId))
            throw ZarnError(9, QStringLiteral("ZarnKiosk"),
                            QStringLiteral("Document number out of range: ") + QString::number(docId));

        // Done before the reference is taken, because resizing can move the records.
        if (docs.size() < ChequeDocCount)
            docs.resize(ChequeDocCount);
        ChequeDoc &doc = docs[docId];
        doc.ChqNo.clear();
        doc.ChqBank.clear();
        doc.ChqBranch.clear();
        doc.DocId = docId;
        doc.CodeLine = fields.at(1).trimmed();

        qsizetype first = -1;
        qsizetype from = 0;
        int found = 0;
        while (found < 3) {
            const qsizetype at = doc.CodeLine.indexOf(OnUs, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            if (found == 0)
                first = at;
            ++found;
            from = at + 1;
        }
        // "t12o00012345o001d0123t0012345678o01" has its first on-us symbol at index 3 and becomes
        // "o00012345o001d0123t0012345678o01". With fewer than three, the line stays whole and
        // GetCodeLineData judges what stands in front.
        if (found == 3)
            doc.CodeLine = doc.CodeLine.mid(first);
        return docId;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("DecodeCodeline"));
        return -1;
    }
}

bool GetCodeLineData(const QString &rawCodeLine, QVector<ChequeDoc> &docs, int docId)
{
    try {
        // The records are not grown here; room for the document must have been made before, as
        // DecodeCodeline does.
        if (!isChequeDocId(docId) || docId >= docs.size())
            throw ZarnError(9, QStringLiteral("ZarnKiosk"),
                            QStringLiteral("Document number out of range: ") + QString::number(docId));
        ChequeDoc &doc = docs[docId];
        QString &codeLine = doc.CodeLine;
        frmLogger &log = frmLogger::instance();

        // Cleared first so that nothing from an earlier cheque stays. Fields are filled as soon as
        // their own checks pass, so after a refusal the record can be half filled and the return
        // value is what counts.
        doc.ChqNo.clear();
        doc.ChqBank.clear();
        doc.ChqBranch.clear();
        doc.ChqAcc.clear();
        doc.ChqType.clear();
        doc.ChqCheckDigit.clear();
        codeLine = codeLine.trimmed();
        log.Info(QStringLiteral("GetCodeLineData-MICR: ") + codeLine);

        if (codeLine.isEmpty()) {
            fail(QStringLiteral("GetCodeLineData#1. Invalid MICR length!"));
            return false;
        }
        if (codeLine.contains(Amount)) {
            fail(QStringLiteral("GetCodeLineData#2. Amount symbol detected! Value: ") + codeLine);
            return false;
        }

        // A line with n on-us symbols gives n + 1 pieces, so a line that starts with one has an
        // empty first piece. DecodeCodeline's cut example gives "", "00012345",
        // "001d0123t0012345678" and "01".
        const QStringList pieces = codeLine.split(OnUs);
        if (!pieces.at(0).isEmpty()) {
            fail(QStringLiteral("GetCodeLineData#3. 1st MICR character is not on-us symbol! Value: ") + pieces.at(0));
            return false;
        }
        // A third on-us symbol that ends the line gives an empty fourth piece, which means no
        // cheque type here.
        if (pieces.size() == 4 && !pieces.at(3).isEmpty()) {
            const QString type = pieces.at(3);
            if (type.size() != gSettings.ChequeTypeLength) {
                fail(QStringLiteral("GetCodeLineData#6. Incorrect cheque type detected. Value: ") + type);
                return false;
            }
            if (!takeChequeType(doc, type, "4", "5"))
                return false;
        }
        // Guards the reads of pieces 1 and 2 below: the line must have two or three on-us symbols.
        if (pieces.size() != 3 && pieces.size() != 4) {
            fail(QStringLiteral("GetCodeLineData#7. On-us symbol splitting error."));
            return false;
        }

        // Cheque number.
        const QString chequeNo = pieces.at(1);
        const QString numberLengths = gSettings.ChequeNumberLength.trimmed();
        log.Info(QStringLiteral("GetCodelineData#8. The values read from INI for CHQ_NUM_LENGTH: ") + numberLengths);
        if (!lengthAllowed(numberLengths, chequeNo.size())) {
            fail(QStringLiteral("GetCodeLineData#8. Unable to obtain the correct cheque number length. Value: ") + chequeNo);
            return false;
        }
        if (hasThreeUnread(chequeNo)) {
            doc.ChqNo.clear();
            fail(QStringLiteral("GetCodeLineData#9. Able to obtain the correct cheque number length but it contains >=3 '?'. Value: ")
                 + chequeNo);
            return false;
        }
        // The unread symbols are left out for this test but stay in the stored number, so ChqNo
        // can hold "12?456".
        if (!IsAsciiDigits(withoutUnread(chequeNo))) {
            fail(QStringLiteral("GetCodeLineData#10. Cheque number contains unexpected character(s). Value: ") + chequeNo);
            return false;
        }
        doc.ChqNo = chequeNo;

        // Check digit, printed before the cheque number of an 8-digit cheque.
        if (chequeNo.size() == 8) {
            // Read from the uncut line, as the cut removes everything before the first on-us
            // symbol: "t12o..." gives "12". The size is tested first so that at(3) lies within the
            // line.
            if (rawCodeLine.size() >= 4 && rawCodeLine.at(0) == Transit && rawCodeLine.at(3) == OnUs) {
                doc.ChqCheckDigit = rawCodeLine.mid(1, 2);
                if (doc.ChqCheckDigit.contains(Unread)) {
                    doc.ChqCheckDigit.clear();
                    fail(QStringLiteral("GetCodeLineData#10.2. Able to obtain the correct cheque digit length but it contains '?'. Value: ")
                         + chequeNo);
                    return false;
                }
            } else {
                fail(QStringLiteral("GetCodeLineData#10.1. Unable to obtain the correct cheque digit length. Value: ")
                     + rawCodeLine);
                return false;
            }
        }

        // Bank code.
        const QStringList bankParts = pieces.at(2).split(Dash);
        // Exactly one dash may stand in this piece, so a second one, even after the transit
        // symbol, refuses the cheque.
        if (bankParts.size() != 2) {
            fail(QStringLiteral("GetCodeLineData#11. Unable to locate the dash symbol (after bank code)."));
            return false;
        }
        const QString bank = bankParts.at(0);
        // One character more than configured is accepted: with a length of 3 both "001" and "0001"
        // pass, and bankNumberKey looks up "001" for both. ChqBank keeps the form that was read.
        if (bank.size() != gSettings.BankCodeLength && bank.size() != gSettings.BankCodeLength + 1) {
            fail(QStringLiteral("GetCodeLineData#12. Unable to obtain the correct bank code length. Value: ") + bank);
            return false;
        }
        if (bank.contains(Unread)) {
            fail(QStringLiteral("GetCodeLineData#13. Able to obtain the correct bank code length but it contains '?'. Value: ")
                 + bank);
            return false;
        }
        if (!rowExists(QStringLiteral("SELECT BANK_NO FROM BANK_BRANCH WHERE BANK_NO = ?"), bankNumberKey(bank))) {
            fail(QStringLiteral("GetCodeLineData#14. Able to obtain the bank code but it doesn't exist in the database. Value: ")
                 + bank);
            return false;
        }
        doc.ChqBank = bank;

        // Branch code.
        const QStringList branchParts = bankParts.at(1).split(Transit);
        // One transit symbol must follow the branch; "0123t0012345678" gives branch "0123" and the
        // rest "0012345678".
        if (branchParts.size() != 2) {
            fail(QStringLiteral("GetCodeLineData#15. Unable to locate the transit symbol (after bank branch)."));
            return false;
        }
        const QString branch = branchParts.at(0);
        const QString branchLengths = gSettings.BranchCodeLength.trimmed();
        log.Info(QStringLiteral("GetCodelineData#16. The values read from INI for BRANCH_CODE_LENGTH: ") + branchLengths);
        if (!lengthAllowed(branchLengths, branch.size())) {
            fail(QStringLiteral("GetCodeLineData#16. Unable to obtain the correct branch code length. Value: ") + branch);
            return false;
        }
        // Unlike the cheque and account numbers, bank and branch may hold no unread symbol at all.
        if (branch.contains(Unread)) {
            fail(QStringLiteral("GetCodeLineData#17. Able to obtain the correct branch code length but it contains '?'. Value: ")
                 + branch);
            return false;
        }
        if (!IsAsciiDigits(branch)) {
            fail(QStringLiteral("GetCodeLineData#19. Branch code is not numeric. Value: ") + branch);
            return false;
        }
        doc.ChqBranch = branch;

        // What follows the transit symbol: nothing, a cheque type or an account.
        const QString rest = branchParts.at(1);
        // The length alone decides what the rest is. The type length is tested first, so it wins
        // if both settings are equal.
        if (rest.isEmpty()) {
            // nothing more
        } else if (rest.size() == gSettings.ChequeTypeLength) {
            // A type found here replaces one taken after the third on-us symbol.
            if (!takeChequeType(doc, rest, "20", "21"))
                return false;
        } else if (rest.size() == gSettings.MicrAccountNumberLength) {
            if (hasThreeUnread(rest)) {
                doc.ChqAcc.clear();
                fail(QStringLiteral("GetCodeLineData#22. Able to obtain the correct account number length but it contains >=3 '?'. Value: ")
                     + rest);
                return false;
            }
            if (!IsAsciiDigits(withoutUnread(rest))) {
                fail(QStringLiteral("GetCodeLineData#23. Account number contains unexpected character(s). Value: ") + rest);
                return false;
            }
            doc.ChqAcc = rest;
        } else {
            fail(QStringLiteral("GetCodeLineData#24. MICR codeline contains unexpected error(s) / unrecognizable format / incorrect length : ")
                 + codeLine);
            return false;
        }

        log.Info(QStringLiteral("Cheque Number : ") + orBlank(doc.ChqNo));
        log.Info(QStringLiteral("Bank Code : ") + orBlank(doc.ChqBank));
        log.Info(QStringLiteral("Branch Code : ") + orBlank(doc.ChqBranch));
        log.Info(QStringLiteral("Account Number : ") + orBlank(doc.ChqAcc));
        log.Info(QStringLiteral("Cheque Type : ") + orBlank(doc.ChqType));
        log.Info(QStringLiteral("Check Digit : ") + orBlank(doc.ChqCheckDigit));
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetCodeLineData"));
        return false;
    }
}
