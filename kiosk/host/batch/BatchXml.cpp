/*
 * Builds the XML text of one deposit batch from its database rows. buildBatchXml queries the head
 * joined with its cheques, writes the head elements from the first row, then one Chq element per
 * row. A problem found on the way is thrown as BatchXmlError, and doBatchXML turns it into a log
 * entry and an empty string. No half-built text gets out, because the text is returned only after
 * the cheque count has been proved against the rows.
 */
#include "kiosk/host/batch/BatchXml.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/BatchNames.h"

#include <QDate>
#include <QDateTime>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The deposit head, by its key, joined with its cheques. The image names tie
// each cheque row to this batch; the separator of the day folder may be
// either slash, so it is matched by "_".
const QString BatchQuery = QStringLiteral(
    "SELECT TRANS_HEAD.TM, TRANS_HEAD.ACC_NO, TRANS_HEAD.TTL_AMT, TRANS_HEAD.TTL_CHQ, "
    "TRANS_HEAD.REF_NO, "
    "TRANS_DET.CHQ_NO, TRANS_DET.CHQ_BANK, TRANS_DET.CHQ_AMT, TRANS_DET.CHQ_BRANCH, "
    "TRANS_DET.CHQ_ACC, "
    "TRANS_DET.CHQ_CHECK_DIGIT, TRANS_DET.CHQ_TYPE, TRANS_HEAD.ACC_NO_SEALED "
    "FROM TRANS_HEAD INNER JOIN TRANS_DET ON TRANS_HEAD.MACH_ID = TRANS_DET.MACH_ID "
    "AND TRANS_HEAD.DT = TRANS_DET.DT AND TRANS_HEAD.HEAD_ID = TRANS_DET.HEAD_ID "
    "WHERE TRANS_HEAD.MACH_ID = ? AND TRANS_HEAD.HEAD_ID = ? AND TRANS_HEAD.DT = ? AND TRANS_HEAD.TRANS_NO = ? "
    "AND TRANS_HEAD.BUSS_DATE = ? AND TRANS_DET.FRONT LIKE ? AND TRANS_DET.REAR LIKE ? "
    "ORDER BY TRANS_DET.FRONT, TRANS_DET.SEQ_NO");

// Values are read by position, so these names must stay in the order of the SELECT list in
// BatchQuery; a column added to one needs the same place in the other.
enum Column {
    TM,
    ACC_NO,
    TTL_AMT,
    TTL_CHQ,
    REF_NO,
    CHQ_NO,
    CHQ_BANK,
    CHQ_AMT,
    CHQ_BRANCH,
    CHQ_ACC,
    CHQ_CHECK_DIGIT,
    CHQ_TYPE,
    ACC_NO_SEALED
};

// Carries the number and text for the log entry. It does not derive from std::exception, so
// doBatchXML needs a catch clause just for it.
class BatchXmlError
{
public:
    explicit BatchXmlError(QString description, long number = -1)
        : number(number)
        , description(std::move(description))
    { }
    long number;
    QString description;
};

// A head value: Null or blank counts as empty.
QString headText(const Recordset &rows, int column)
{
    const QVariant value = rows.field(column);
    return value.isNull() ? QString() : value.toString().trimmed();
}

// A cheque value: Null or blank counts as "0".
QString chequeText(const Recordset &rows, int column)
{
    const QString text = headText(rows, column);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Only the value is escaped; the name is written as it stands, so it must be a valid tag name
// already.
QString element(const QString &name, const QString &value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + escapeXmlText(value) + QStringLiteral("</")
        + name + QLatin1Char('>');
}

QString timeStamp(const QString &tm)
{
    if (tm.isEmpty())
        return QString();
    // Nineteen characters end at the seconds, so a fraction is ignored: "2024-07-15 09:30:05.123"
    // gives "150724093005". A missing time gives an empty element, while an unreadable one stops
    // the batch.
    const QDateTime when
        = QDateTime::fromString(tm.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        throw BatchXmlError(
            QStringLiteral("Type mismatch: transaction time \"") + tm + QLatin1Char('"'), 13);
    return when.toString(QStringLiteral("ddMMyyHHmmss"));
}

int chequeCount(const QString &text)
{
    bool ok = false;
    const int count = text.toInt(&ok);
    // Accepts only what fits a signed 16-bit number, so 32767 passes and 32768 is refused. An
    // empty count fails as well, since toInt() does not read an empty text as 0.
    if (!ok || count < -32768 || count > 32767)
        throw BatchXmlError(
            QStringLiteral("Type mismatch: cheque count \"") + text + QLatin1Char('"'), 13);
    return count;
}

QString chequeLine(const Recordset &rows)
{
    const QString number = chequeText(rows, CHQ_NO);
    QString line;
    // The check digit goes in front only when the number has eight characters: number 00123456
    // with check digit 7 starts the line as 0700123456.
    if (number.size() == 8)
        line += FormatDigits(chequeText(rows, CHQ_CHECK_DIGIT), 2);
    line += number;
    line += chequeText(rows, CHQ_BANK);
    line += chequeText(rows, CHQ_BRANCH);
    // There are no separators, so the widths carry the meaning. An amount of 12500 becomes
    // 000000012500, and a missing type becomes 00. FormatDigits pads but does not cut, so a longer
    // value makes the line longer; number, bank and branch go in without padding.
    line += FormatDigits(chequeText(rows, CHQ_ACC), 10);
    line += FormatDigits(chequeText(rows, CHQ_TYPE), 2);
    line += FormatDigits(chequeText(rows, CHQ_AMT), 12);
    return line;
}

QString buildBatchXml(int headId, const QString &transNo, const QString &machId, const QString &transDate,
    const QString &bussDate)
{
    Database *conn = gSettings.DBConn.get();
    if (!conn || !conn->isOpen())
        throw BatchXmlError(QStringLiteral("Database connection failed to establish. ") + CrLf
            + QStringLiteral("Please consult with your system administrator for further action."));

    bool numberOk = false;
    // Converted first because the batch name needs a number to pad to six digits, and the query
    // binds the same number.
    const int transNumber = transNo.trimmed().toInt(&numberOk);
    if (!numberOk)
        throw BatchXmlError(
            QStringLiteral("Type mismatch: transaction number \"") + transNo + QLatin1Char('"'),
            13);

    const QString dayFolder = FormatShortDate(QDate::fromString(bussDate.left(10), Qt::ISODate));
    const QString batch = BatchName(bussDate, machId, transNumber);
    // The F and R after the batch name separate front from rear images, and the percent sign lets
    // any ending follow. The name has to match the one the images were stored under, so both rely
    // on BatchName.
    const QString frontPattern = dayFolder + QLatin1Char('_') + batch + QStringLiteral("F%");
    const QString rearPattern = dayFolder + QLatin1Char('_') + batch + QStringLiteral("R%");

    // The values are bound by position and must follow the question marks in BatchQuery. The dates
    // are cut to ten characters, which drops a time part.
    Recordset rows = conn->query(BatchQuery,
        { machId, headId, transDate.left(10), transNumber, bussDate.left(10), frontPattern, rearPattern });
    if (rows.isFailed())
        throw BatchXmlError(rows.error(), 3001);
    // A deposit without matching cheque rows is treated as an error and not as an empty batch, so
    // the caller gets an empty string.
    if (rows.isEmpty())
        throw BatchXmlError(
            QStringLiteral("No record found. An empty XML file will be generated."));

    // The image host needs the whole card number a card payment credits: the
    // one place it is read back, from its sealed column.
    QString stored;
    if (!ReadSealedAccount(rows.field(ACC_NO_SEALED), rows.field(ACC_NO), &stored))
        throw BatchXmlError(QStringLiteral("The deposit's card number cannot be unsealed with the site's card key"));
    const QString account = stored.trimmed();
    // The join repeats the head values on each cheque row, so they can be taken from the first
    // row, before the loop below moves on.
    const QString amount = headText(rows, TTL_AMT);
    const int count = chequeCount(headText(rows, TTL_CHQ));

    QString xml = Declaration + CrLf;
    xml += QStringLiteral("<Batch>") + CrLf;
    xml += element(QStringLiteral("TimeStamp"), timeStamp(headText(rows, TM))) + CrLf;
    xml += element(QStringLiteral("MachineId"), FormatDigits(machId, 2)) + CrLf;
    // An empty account stays an empty element, so that it cannot appear as a row of padding zeros.
    // The total amount below follows the same rule.
    xml += element(QStringLiteral("DepAccount"),
               account.isEmpty() ? QString() : FormatDigits(account, 16))
        + CrLf;
    xml += element(QStringLiteral("TotalAmount"),
               amount.isEmpty() ? QString() : FormatDigits(amount, 13))
        + CrLf;
    xml += element(QStringLiteral("ChqItem"), QString::number(count)) + CrLf;
    xml += element(QStringLiteral("TelNo"), headText(rows, REF_NO)) + CrLf;
    xml += QStringLiteral("<ChqData>") + CrLf;

    // Counts down from the head's own total. A total of 3 with two rows leaves 1 and with four
    // rows leaves -1; either way the batch is refused. This also catches a cheque the query passed
    // over because its image names do not fit the batch.
    int remaining = count;
    for (; !rows.atEnd(); rows.MoveNext()) {
        --remaining;
        xml += element(QStringLiteral("Chq"), chequeLine(rows)) + CrLf;
    }
    if (remaining != 0)
        throw BatchXmlError(QStringLiteral(
            "Mismatch between ChqItem and ChqData. An empty XML file will be created."));

    xml += QStringLiteral("</ChqData>") + CrLf;
    xml += QStringLiteral("</Batch>");
    return xml;
}

} // namespace

// Fits element content only: quotes are not escaped, so the result must not be used inside an
// attribute. Control characters other than tab, line feed and carriage return are dropped because
// XML 1.0 does not allow them even when escaped. Characters beyond 16 bits pass through as their
// two halves.
QString escapeXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&')
            out += QStringLiteral("&amp;");
        else if (u == u'<')
            out += QStringLiteral("&lt;");
        else if (u == u'>')
            out += QStringLiteral("&gt;");
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

// An empty string is the caller's only sign of failure; the reason is found in the log alone. A
// successful result is never empty, since it holds at least the declaration and the Batch element.
QString doBatchXML(int headId, const QString &transNo, const QString &machId, const QString &transDate,
    const QString &bussDate)
{
    try {
        return buildBatchXml(headId, transNo, machId, transDate, bussDate);
    } catch (const BatchXmlError &e) {
        frmLogger::instance().Error(
            QStringLiteral("Unable to generate content for XML for Vell ChequeMark. ")
            + errorEntryText({ e.number, QStringLiteral("ZarnKiosk"), e.description },
                QStringLiteral("doBatchXML")));
    } catch (const std::exception &e) {
        // Catches what the library throws, such as a failed allocation, so that it too ends as a
        // log entry and an empty string.
        frmLogger::instance().Error(
            QStringLiteral("Unable to generate content for XML for Vell ChequeMark. ")
            + errorEntryText({ 0, QStringLiteral("ZarnKiosk"), QString::fromUtf8(e.what()) },
                QStringLiteral("doBatchXML")));
    }
    return QString();
}
