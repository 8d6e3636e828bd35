/*
 * Supplies the receipt's words in one of two languages. english() fills the padded labels and
 * leaves the status and page words empty; chinese() starts from that and replaces them all, but
 * only when it has a full set of fields. status() and pageLine() take an empty word as the sign to
 * use English, so no separate language flag is kept.
 */
#include "kiosk/devices/printing/UsbReceiptLabels.h"

#include "kiosk/devices/printing/UsbLabelFile.h"

namespace {

constexpr int LabelColumns = 17;

// Columns a text takes on the receipt: the wide East Asian characters two.
int columns(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString padded(const QString &label)
{
    // Trimming comes first so that blanks from the file's fixed-width fields do not count. "Date:"
    // takes 5 columns and gets 12 blanks; a label of 17 columns or more gets none and is kept
    // whole.
    const QString text = label.trimmed();
    return text + QString(qMax(0, LabelColumns - columns(text)), QLatin1Char(' '));
}

// Fields of the Chinese label file, counted from 0.
enum Field {
    // Positions in the list that UsbLabelFile::read fills; the gaps are fields not used here.
    DateField = 0,
    TimeField = 1,
    AccountNameField = 2,
    AccountNumberField = 3,
    ContactNoField = 4,
    ChequeAcceptedField = 5,
    TotalAmountField = 6,
    DepositStatusField = 7,
    AcceptedField = 10,
    CancelledField = 13,
    PageWordField = 19,
};

} // namespace

UsbReceiptLabels UsbReceiptLabels::english()
{
    UsbReceiptLabels labels;
    labels.date = padded(QStringLiteral("Date:"));
    labels.time = padded(QStringLiteral("Time:"));
    labels.accountName = padded(QStringLiteral("Account Name:"));
    labels.accountNumber = padded(QStringLiteral("Account Number:"));
    labels.contactNo = padded(QStringLiteral("Contact No:"));
    labels.chequeAccepted = padded(QStringLiteral("Cheque accepted:"));
    labels.totalAmount = padded(QStringLiteral("Total Amount:"));
    labels.depositStatus = padded(QStringLiteral("Deposit Status:"));
    return labels;
}

UsbReceiptLabels UsbReceiptLabels::chinese(const QStringList &fields)
{
    UsbReceiptLabels labels = english();
    // The page word is the last field, so at() needs the full count. A list cut short by a failed
    // read gives an all-English receipt rather than a mixture.
    if (fields.size() < UsbLabelFile::FieldCount)
        return labels;
    labels.date = padded(fields.at(DateField));
    labels.time = padded(fields.at(TimeField));
    labels.accountName = padded(fields.at(AccountNameField));
    labels.accountNumber = padded(fields.at(AccountNumberField));
    labels.contactNo = padded(fields.at(ContactNoField));
    labels.chequeAccepted = padded(fields.at(ChequeAcceptedField));
    labels.totalAmount = padded(fields.at(TotalAmountField));
    labels.depositStatus = padded(fields.at(DepositStatusField));
    labels.m_accepted = fields.at(AcceptedField).trimmed();
    labels.m_cancelled = fields.at(CancelledField).trimmed();
    labels.m_pageWord = fields.at(PageWordField).trimmed();
    return labels;
}

QString UsbReceiptLabels::status(const QString &status) const
{
    const QString word = status.trimmed();
    // The match is case-sensitive and ignores outer blanks. A status without a translation goes
    // back as it came, blanks included.
    if (word == QLatin1String("Accepted") && !m_accepted.isEmpty())
        return m_accepted;
    if (word == QLatin1String("Cancelled") && !m_cancelled.isEmpty())
        return m_cancelled;
    return status;
}

QString UsbReceiptLabels::pageLine(int pageNo, int pageCount) const
{
    if (m_pageWord.isEmpty())
        return QStringLiteral("Page ") + QString::number(pageNo) + QStringLiteral(" of ") + QString::number(pageCount);
    return QString::number(pageNo) + QLatin1Char('/') + QString::number(pageCount) + QLatin1Char(' ') + m_pageWord;
}
