/*
 * Brings the image host's parameter files into the kiosk's data. The two table imports share one
 * path, steered by a TableFile description: importTableFile reads the lines, importTable replaces
 * the table inside a transaction and returns a reason for refusal, and an empty reason means it
 * was committed. Only then does ok become true; a refusal is reported after the transaction has
 * ended. The sorter group import uses no table description and hands the numbers of its first line
 * to InitSeqNo.
 */
#include "kiosk/host/JoxParameterFiles.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"

#include <QFile>
#include <QStringList>

#include <optional>

namespace {

// Where a detail value sits in its line (1-based first position, width).
struct Field
{
    // Counted from 1, so 1 is subtracted wherever the position goes into QString::mid.
    int position;
    int width;
    bool digits; // must be all digits
};

// Describes one table import. The entries of columns and fields belong together by index: the
// value cut out by a field is bound to the column at the same place, so both lists need the same
// length and order.
struct TableFile
{
    QString table;
    QStringList columns;
    QList<Field> fields;
    // Must point to a field marked as digits, because its text is added to the sum without a
    // further check.
    int summedField;       // index into fields
    QString exceptionCode;
    QString failureText;
};

// The detail line "012345ABC" gives bank "012", branch "345" and currency "ABC", and adds 345 to
// the sum.
const TableFile BankBranchTable {
    QStringLiteral("BANK_BRANCH"),
    { QStringLiteral("BANK_NO"), QStringLiteral("BRANCH_NO"), QStringLiteral("CURRENCY_CD") },
    { { 1, 3, true }, { 4, 3, true }, { 7, 3, false } },
    1,
    QStringLiteral("2287"),
    QStringLiteral("Br File not self check!!"),
};

// The detail line "07ABC" gives code "07" and currency "ABC", and adds 7 to the sum.
const TableFile TransCodeTable {
    QStringLiteral("CHQ_TRANS_CODE"),
    { QStringLiteral("TRANS_CD"), QStringLiteral("CURRENCY_CD") },
    { { 1, 2, true }, { 3, 3, false } },
    0,
    QStringLiteral("2288"),
    QStringLiteral("TC File not self check!!"),
};

// Positions count from 1 here too. The sum ends at 24 + 15 - 1 = 38, so a shorter trailer is
// refused; characters after that are ignored.
constexpr qsizetype TrailerCountPosition = 17;
constexpr qsizetype TrailerCountWidth = 7;
constexpr qsizetype TrailerSumPosition = 24;
constexpr qsizetype TrailerSumWidth = 15;

// The lines of an 8-bit text file without their line ends; empty lines at
// the end of the file are dropped. nullopt when the file cannot be read.
std::optional<QStringList> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Latin-1 turns each byte into one character, so the fixed positions hold whatever bytes a
    // line contains.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The line end after the trailer leaves an empty last entry, and the trailer would then no
    // longer count as the last line. Empty lines between detail lines stay and cause a refusal.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A field of fixed width that holds only digits, as its number.
std::optional<qint64> fixedNumber(const QString &text)
{
    // The digit test comes first because toLongLong alone would also accept a sign or surrounding
    // blanks. A number too large for 64 bits is refused through ok.
    if (text.isEmpty() || !IsAsciiDigits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void reportBadFile(const TableFile &kind, const QString &path, const QString &reason)
{
    // The exact reason appears only in this warning; the exception and the error line carry fixed
    // texts for the kind of file.
    frmLogger::instance().Warn(kind.table + QStringLiteral(" import refused ") + path + QStringLiteral(": ") + reason);
    LogException(QStringLiteral("OEX"), QStringLiteral("S"), kind.exceptionCode, QString());
    frmLogger::instance().Error(kind.failureText);
}

// Replaces the table with the file's detail lines inside one transaction;
// returns "" when the file passed and was committed, otherwise why not (the
// transaction is rolled back then).
QString importTable(const TableFile &kind, const QStringList &lines)
{
    Database *db = gSettings.DBConn.get();
    if (!db || !db->isOpen())
        return QStringLiteral("the database is not open");
    // Each return before the commit leaves the roll-back to this object, so a new check needs only
    // to return its reason.
    Database::Transaction transaction(*db);
    if (!transaction.isActive())
        return QStringLiteral("the table could not be locked for writing");

    const QString procedure = QStringLiteral("Import") + kind.table;
    if (lines.isEmpty())
        return QStringLiteral("the file is empty");
    // The first line is the header; its content is not used.
    if (!db->execute(QStringLiteral("DELETE FROM ") + kind.table, {}, procedure))
        return QStringLiteral("the old rows could not be removed");

    QStringList placeholders;
    for (qsizetype i = 0; i < kind.columns.size(); ++i)
        placeholders << QStringLiteral("?");
    // For the bank file this reads "INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO, CURRENCY_CD)
    // VALUES (?, ?, ?)".
    const QString insert = QStringLiteral("INSERT INTO ") + kind.table + QStringLiteral(" (")
        + kind.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", "))
        + QLatin1Char(')');

    qint64 count = 0;
    qint64 sum = 0;
    // Starts behind the header. A file with nothing but a header skips the loop and is refused for
    // its missing trailer.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        const QString lineNumber = QString::number(index + 1);
        // A detail line cannot be mistaken for the trailer, since the first field of both tables
        // must be digits.
        if (line.startsWith(QLatin1String("JOX"))) {
            if (index != lines.size() - 1)
                return QStringLiteral("the trailer is not the last line (line ") + lineNumber + QLatin1Char(')');
            const auto expectedCount = fixedNumber(line.mid(TrailerCountPosition - 1, TrailerCountWidth));
            const auto expectedSum = fixedNumber(line.mid(TrailerSumPosition - 1, TrailerSumWidth));
            // The length is tested as well because mid returns a shorter text near the line's end:
            // a 30-character trailer would yield a sum of only 7 digits that still reads as a
            // number.
            if (line.size() < TrailerSumPosition - 1 + TrailerSumWidth || !expectedCount || !expectedSum)
                return QStringLiteral("the trailer's count or sum is not a number");
            // Two detail lines with branches 012 and 345 need the count 0000002 and the sum
            // 000000000000357.
            if (*expectedCount != count || *expectedSum != sum)
                return QStringLiteral("the trailer does not match: %1 lines, sum %2").arg(count).arg(sum);
            if (!transaction.commit())
                return QStringLiteral("the import could not be committed");
            return QString();
        }
        QVariantList values;
        for (const Field &field : kind.fields) {
            // A line that ends too early gives a shorter value and is refused; text behind the
            // last field is ignored.
            const QString value = line.mid(field.position - 1, field.width);
            if (value.size() != field.width || (field.digits && !IsAsciiDigits(value)))
                return QStringLiteral("line ") + lineNumber + QStringLiteral(" is not a detail line");
            // Bound as text, so leading zeros are still there when the value is passed to the
            // database.
            values << value;
        }
        if (!db->execute(insert, values, procedure))
            return QStringLiteral("line ") + lineNumber + QStringLiteral(" could not be stored");
        ++count;
        sum += values.at(kind.summedField).toString().toLongLong();
    }
    return QStringLiteral("the file has no trailer");
}

void importTableFile(const TableFile &kind, const QString &path, bool &ok)
{
    ok = false;
    // A missing file leaves ok false without an exception or a log line.
    if (!QFile::exists(path))
        return;
    const std::optional<QStringList> lines = readLines(path);
    const QString refused = lines ? importTable(kind, *lines) : QStringLiteral("the file cannot be read");
    // The exception is written only after the roll-back, so it is kept.
    if (!refused.isEmpty()) {
        reportBadFile(kind, path, refused);
        return;
    }
    ok = true;
}

} // namespace

void ImportBankBranchFile(const QString &path, bool &ok)
{
    importTableFile(BankBranchTable, path, ok);
}

void ImportTransCodeFile(const QString &path, bool &ok)
{
    importTableFile(TransCodeTable, path, ok);
}

void ImportSorterGroupFile(const QString &path, bool goodCopy, bool &ok)
{
    ok = false;
    if (!QFile::exists(path))
        return;
    const std::optional<QStringList> lines = readLines(path);
    // An unreadable or empty file leaves this text empty, so the field checks below refuse it as
    // well.
    const QString first = lines && !lines->isEmpty() ? lines->first() : QString();
    // A number field may carry blanks around its digits.
    auto number = [&first](int position, int width) { return fixedNumber(first.mid(position - 1, width).trimmed()); };
    // Offset 10 counts from 0 and means position 11, while the calls of number below count from 1.
    const QString prefix = first.mid(10, 2);
    const auto lowest = number(13, 7);
    const auto highest = number(20, 7);
    const auto current = number(27, 7);
    if (prefix.size() != 2 || !lowest || !highest || !current) {
        frmLogger::instance().Warn(QStringLiteral("Sorter group file refused ") + path
                                   + QStringLiteral(": its first line does not hold the range"));
        LogException(QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2289"), QString());
        return;
    }
    // Seven digits reach 9,999,999 at most, so the casts to 32 bits lose nothing.
    ok = InitSeqNo(prefix, qint32(*lowest), qint32(*highest), goodCopy ? 0 : qint32(*current));
    if (!ok) {
        LogException(QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2289"), QString());
        frmLogger::instance().Error(QStringLiteral("SG File not self check!!"));
    }
}
