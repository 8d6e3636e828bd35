// The customer receipt of the plain-paper serial printer: the head picture,
// the labelled field lines and the rule of each page head, the page number at
// the foot of each page, the tail note and the cuts, and the fields it fills
// in when an entry is sent (customer reference, cheques accepted, total
// amount and the deposit status lines, from the receipt the head was given).
#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"

#include "kiosk/devices/printing/ChineseLabels.h"
#include "kiosk/devices/printing/PrinterText.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"

using PrinterText::blanks;
using PrinterText::bytes;
using PrinterText::CrLf;

namespace {
const QByteArray PrinterReset("\x1B\x40", 2);
const QByteArray PageEndFeed("\n\n\r\n", 4);
// Where the values stand: after the English labels, and after the Chinese
// labels with their pads.
constexpr int EnglishLabelWidth = 18;
constexpr int ChineseValueColumn = 15;
constexpr int ChineseReasonIndent = 19;
// The English holder line ends in the last column of the line from this
// length of name on.
constexpr int HolderNameFits = 24;
const QString ChequesWillBe = QStringLiteral("Your cheque(s) will be");
} // namespace

void frmUserPrinterOri::queueField(const QString &label, int key, int pad, const QByteArray &value, int fieldCode)
{
    queueBoth(bytes(FixWidth(label, EnglishLabelWidth, 1)) + value, ChineseLabels::GetChiLabel(key, pad) + value,
              PrintQueueEntry::NoCut, PrintQueueEntry::HeadContent, fieldCode);
}

void frmUserPrinterOri::PrintHead(const Receipt &receipt, bool RepeatInd)
{
    try {
        const QString accNo = openHead(receipt, RepeatInd);
        const QString &strBankRef = m_receipt.head.bankRef;

        using E = PrintQueueEntry;
        queueImageBoth(picturePath(EnglishHeadPicture), picturePath(ChineseHeadPicture), E::NoCut, E::HeadContent,
                       E::NoField);
        queueField(QStringLiteral("Date:"), 1, 10, bytes(m_headDate) + CrLf, E::NoField);
        queueField(QStringLiteral("Time:"), 2, 10, bytes(m_headTime) + CrLf, E::NoField);
        queueField(QStringLiteral("Account Info:"), 3, 6, bytes(accNo) + CrLf, E::NoField);

        // A name longer than the line would push its indent below nothing:
        // it is cut to the line and printed from its first column.
        const QString holder = m_receipt.head.acctName.trimmed().left(LineWidth);
        if (!holder.isEmpty()) {
            const int englishIndent = EnglishLabelWidth - qMax(0, int(holder.length()) - HolderNameFits);
            queueBoth(blanks(englishIndent) + bytes(holder) + CrLf, blanks(ChineseValueColumn) + bytes(holder) + CrLf,
                      E::NoCut, E::HeadContent, E::NoField);
        }

        queueField(QStringLiteral("Customer Ref:"), 4, 6, {}, E::CustomerReference);
        queueField(QStringLiteral("Bank ref no:"), 5, 2, bytes(strBankRef), E::ExceptionCode);
        queueField(QStringLiteral("Cheque accepted:"), 6, 2, {}, E::ChequeCountAndTotal);
        queueField(QStringLiteral("Total Amount:"), 7, 10, {}, E::TotalAmount);
        queueField(QStringLiteral("Deposit Status:"), 8, 6, {}, E::StatusBlock);

        const QString rule = picturePath(RulePicture);
        queueImageBoth(rule, rule, E::NoCut, E::HeadContent, E::HeadRule);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintHead"));
    }
}

void frmUserPrinterOri::queuePageLine(int kind, int fieldCode)
{
    const QString page = QString::number(m_intPage);
    queueBoth(CrLf + bytes(FixWidth(QStringLiteral("Page ") + page + QStringLiteral(" of "), 40, 0)),
              CrLf + bytes(FixWidth(page + QLatin1Char('/'), 46, 0)), PrintQueueEntry::NoCut, kind, fieldCode);
}

void frmUserPrinterOri::Cut(int intNoOfDocs)
{
    try {
        if (m_receiptClosed)
            return;

        using E = PrintQueueEntry;
        const bool pageBreak = intNoOfDocs == -1;
        int mark = E::LastCut;
        if (pageBreak) {
            ++m_intPage;
            queuePageLine(E::Continuation, E::ContinuationPageNumber);
            mark = E::OrdinaryCut;
        } else if (intNoOfDocs != 0 && intNoOfDocs != 1) {
            m_receiptClosed = true;
        }

        if (m_imagesOnPage < 3)
            queueBoth(PageEndFeed, E::NoCut, E::Continuation, E::NoField);

        if (!pageBreak) {
            ++m_intPage;
            queuePageLine(E::FirstPageNumber, E::FirstPageNumberField);
            m_receiptEndSlot = lastWrittenSlot();
            queueImageBoth(picturePath(EnglishTailPicture), picturePath(ChineseTailPicture), E::NoCut, E::FirstPageNumber,
                           E::NoField);
        }

        if (pageBreak) {
            queueBoth(cutCommand(), mark, E::Continuation, E::NoField);
        } else {
            queueBoth(cutCommand(), E::NoCut, E::Always, E::NoField);
            queueBoth(PrinterReset, mark, E::Always, E::NoField);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("Cut"));
    }
}

bool frmUserPrinterOri::isLastPageJump(const PrintQueueEntry &entry) const
{
    return entry.Kind == PrintQueueEntry::HeadContent && entry.FieldCode == PrintQueueEntry::HeadRule;
}

void frmUserPrinterOri::fillHeadField(PrintQueueEntry &entry, bool &notRetried)
{
    using E = PrintQueueEntry;
    const bool withCheques = m_receipt.chequeCount > 0;
    // A field with nothing to show leaves out its whole line, label and all.
    const auto leaveOut = [&] {
        entry.Data.clear();
        notRetried = true;
    };
    switch (entry.FieldCode) {
    case E::CustomerReference:
        if (m_receipt.customerRef.isEmpty())
            leaveOut();
        else
            entry.Data += bytes(m_receipt.customerRef) + CrLf;
        break;
    case E::ChequeCountAndTotal:
        if (withCheques)
            entry.Data += QByteArray::number(m_receipt.chequeCount) + CrLf;
        else
            leaveOut();
        break;
    case E::TotalAmount:
        if (withCheques)
            entry.Data += bytes(FormatAmount(QStringLiteral("THB"), m_receipt.totalCents)) + CrLf;
        else
            leaveOut();
        break;
    case E::StatusBlock:
        entry.Data += statusLines();
        break;
    default:
        break;
    }
}

// The status after its label, then the reasons each on a line of its own
// under it; in Chinese the sentence the three reasons make stays one line.
QByteArray frmUserPrinterOri::statusLines() const
{
    const QStringList reasons { m_receipt.reason1, m_receipt.reason2, m_receipt.reason3 };
    if (m_printEngChn == 1) {
        QByteArray lines = bytes(m_receipt.status) + CrLf;
        for (const QString &reason : reasons) {
            if (!reason.isEmpty())
                lines += blanks(EnglishLabelWidth) + bytes(reason) + CrLf;
        }
        return lines;
    }

    QByteArray lines = ChineseLabels::GetChiStatus(m_receipt.status) + CrLf;
    if (m_receipt.reason1 == ChequesWillBe) {
        lines += blanks(ChineseReasonIndent);
        for (const QString &reason : reasons)
            lines += ChineseLabels::GetChiStatus(reason);
        return lines + CrLf;
    }
    for (const QString &reason : reasons) {
        if (!reason.isEmpty())
            lines += blanks(ChineseReasonIndent) + ChineseLabels::GetChiStatus(reason) + CrLf;
    }
    return lines;
}
