#pragma once

#include <QString>
#include <QStringList>

// The words of a USB receipt that depend on the receipt's language: the
// labels of the head, the deposit status word and the page line. English is
// built in; Chinese comes from the Chinese label file (UsbLabelFile). What
// the label file has no text for (the outcome sentences, the reasons) stays
// English on a Chinese receipt.
class UsbReceiptLabels
{
public:
    static UsbReceiptLabels english();
    // The twenty fields of the Chinese label file; English wherever the
    // fields are missing.
    static UsbReceiptLabels chinese(const QStringList &fields);

    // Each label padded so that its value starts in column 18 (a Chinese
    // character takes two columns).
    QString date;
    QString time;
    QString accountName;
    QString accountNumber;
    QString contactNo;
    QString chequeAccepted;
    QString totalAmount;
    QString depositStatus;

    // The status word the receipt shows for the transaction's status.
    QString status(const QString &status) const;
    // "Page 1 of 2", or "1/2 页".
    QString pageLine(int pageNo, int pageCount) const;

private:
    QString m_accepted;
    QString m_cancelled;
    QString m_pageWord;
};
