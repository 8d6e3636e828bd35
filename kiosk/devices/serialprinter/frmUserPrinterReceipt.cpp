// The customer receipt of the serial printer on deposit forms: the page
// heads that fill the form's fields, the mid-page feed before the third
// picture, the cuts, and the fields it fills in when an entry is sent
// (customer reference, cheque count and total, deposit status, from the
// receipt the head was given).
#include "kiosk/devices/serialprinter/frmUserPrinter.h"

#include "kiosk/devices/printing/ChineseLabels.h"
#include "kiosk/devices/printing/PrinterText.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"

using PrinterText::BlankLine;
using PrinterText::blanks;
using PrinterText::bytes;
using PrinterText::CrLf;

namespace {
const QByteArray ResetCommand("\x1B\x40", 2);
const QByteArray MidPageCommand("\x1D\xF6\x1B\x64\x17\x1B\x4A\x14", 8);

// The distance is one byte after the two command bytes, so a single feed can move at most 255
// dots.
QByteArray feed(quint8 dots)
{
    return QByteArray("\x1B\x4A", 2) + char(dots);
}
} // namespace

// Queues the head from top to bottom in the order the form's fields lie on the paper, with feeds
// between them; moving or dropping an entry shifts everything after it. Values not known yet are
// queued as blanks with a field code, and fillHeadField completes them when the entry is sent.
void frmUserPrinter::PrintHead(const Receipt &receipt, bool RepeatInd)
{
    try {
        // Must run before the lines below, which read m_receipt, m_headDate and m_headTime rather
        // than the argument.
        const QString accNo = openHead(receipt, RepeatInd);
        const ReceiptHead &head = m_receipt.head;
        const QString &strAcctHolder = head.acctName;
        const QString &strBankRef = head.bankRef;

        using E = PrintQueueEntry;
        queueBoth(feed(190), E::NoCut, E::HeadContent, E::NoField);
        queueBoth(blanks(10) + bytes(accNo) + CrLf, E::NoCut, E::HeadContent, E::NoField);
        const QString holder = strAcctHolder.trimmed();
        // A missing holder still takes up one line, so the fields below stay in place.
        queueBoth(holder.isEmpty() ? BlankLine : blanks(10) + bytes(holder) + CrLf, E::NoCut, E::HeadContent,
                  E::NoField);
        queueBoth(feed(100), E::NoCut, E::HeadContent, E::NoField);
        queueBoth(blanks(2) + bytes(m_headDate) + ' ' + bytes(m_headTime) + blanks(10) + bytes(strBankRef),
                  E::NoCut, E::HeadContent, E::ExceptionCode);
        queueBoth(feed(70), E::NoCut, E::HeadContent, E::NoField);
        queueBoth(blanks(3), E::NoCut, E::HeadContent, E::ChequeCountAndTotal);
        queueBoth(feed(80), E::NoCut, E::HeadContent, E::NoField);
        queueBoth(blanks(2), E::NoCut, E::HeadContent, E::CustomerReference);
        queueBoth(feed(10), feed(5), E::NoCut, E::HeadContent, E::NoField);
        // Only a placeholder: fillHeadField replaces this blank with the whole status block.
        // isLastPageJump recognises the same entry by its kind and field code.
        queueBoth(QByteArray(" "), E::NoCut, E::HeadContent, E::StatusBlock);

        // m_intPage counts the pages already cut, so at 0 the two texts are "Page 1 of " and "1/".
        const QByteArray page = QByteArray::number(m_intPage + 1);
        // Cut leaves -1 here after a page cut, which marks this head as the continuation of the
        // same receipt.
        const bool continuation = m_intCutCnt == -1;
        queueBoth("Page " + page + " of ", page + '/', E::NoCut,
                  continuation ? E::Continuation : E::FirstPageNumber,
                  continuation ? E::ContinuationPageNumber : E::FirstPageNumberField);
        queueBoth(feed(6), E::NoCut, E::HeadContent, E::NoField);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintHead"));
    }
}

void frmUserPrinter::queueBeforePicture(int pictureOnPage)
{
    // With four pictures to a page, this puts the feed between the second and the third.
    if (pictureOnPage == 3)
        queueBoth(MidPageCommand, PrintQueueEntry::NoCut, PrintQueueEntry::Always, PrintQueueEntry::NoField);
}

// The argument selects the kind of cut: -1 ends a page within a receipt, 0 and 1 cut without
// closing it, and other values close it. Cut(3), for example, sets m_receiptClosed, raises
// m_intPage, notes the end slot and queues the final cut; a further call then queues nothing.
void frmUserPrinter::Cut(int intNoOfDocs)
{
    try {
        // Stored before the closed check, so PrintHead sees the latest value even when the cut
        // itself is skipped.
        m_intCutCnt = intNoOfDocs;
        if (m_receiptClosed)
            return;

        const bool pageCut = intNoOfDocs == -1;
        if (pageCut)
            ++m_intPage;
        else if (intNoOfDocs != 0 && intNoOfDocs != 1)
            m_receiptClosed = true;
        if (!pageCut) {
            ++m_intPage;
            // Read before the cut commands are queued, so the slot marks the end of the receipt's
            // content and not the cut.
            m_receiptEndSlot = lastWrittenSlot();
        }

        using E = PrintQueueEntry;
        if (pageCut) {
            queueBoth(cutCommand(), E::OrdinaryCut, E::Continuation, E::NoField);
            queueBoth(ResetCommand, E::OrdinaryCut, E::Always, E::NoField);
        } else {
            // The last-cut mark sits on the reset, the final entry, and not on the cut command
            // before it.
            queueBoth(cutCommand(), E::NoCut, E::Always, E::NoField);
            queueBoth(ResetCommand, E::LastCut, E::Always, E::NoField);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("Cut"));
    }
}

bool frmUserPrinter::isLastPageJump(const PrintQueueEntry &entry) const
{
    return entry.Kind == PrintQueueEntry::HeadContent && entry.FieldCode == PrintQueueEntry::StatusBlock;
}

// Values are appended to the queued blanks, which serve as the indent: a count of 3 becomes three
// blanks, "3", sixteen blanks and the amount. If the value is missing, a blank line keeps the
// spacing and notRetried tells the caller.
void frmUserPrinter::fillHeadField(PrintQueueEntry &entry, bool &notRetried)
{
    using E = PrintQueueEntry;
    switch (entry.FieldCode) {
    case E::CustomerReference:
        if (!m_receipt.customerRef.isEmpty()) {
            entry.Data += bytes(m_receipt.customerRef) + CrLf;
        } else {
            entry.Data = BlankLine;
            notRetried = true;
        }
        break;
    case E::ChequeCountAndTotal:
        if (m_receipt.chequeCount > 0) {
            entry.Data += QByteArray::number(m_receipt.chequeCount) + blanks(16)
                + bytes(FormatAmount(QStringLiteral("THB"), m_receipt.totalCents)) + CrLf;
        } else {
            entry.Data = BlankLine;
            notRetried = true;
        }
        break;
    case E::StatusBlock:
        entry.Data = statusBlock();
        break;
    default:
        break;
    }
}

QByteArray frmUserPrinter::statusBlock() const
{
    const QString &status = m_receipt.status;
    const QString &reason = m_receipt.reason1;
    if (m_printEngChn == 1) {
        QByteArray block = blanks(12) + bytes(status) + CrLf;
        const QString x = reason + QLatin1Char(' ') + m_receipt.reason2 + QLatin1Char(' ') + m_receipt.reason3;
        // Up to 38 characters stay on one line; from 39 on the text is wrapped at 34.
        if (x.length() > 38)
            block += bytes(WrapText(x, 34, WrapMode::AtBlanks)) + blanks(6);
        else
            block += bytes(x) + CrLf + blanks(30);
        return block;
    }

    // The padding after each reason differs because the page number, the next head entry with
    // text, continues on the same line. A reason not listed adds nothing after the status line.
    QByteArray block = blanks(12) + ChineseLabels::GetChiStatus(status) + CrLf;
    if (reason == QStringLiteral("Your cheque(s) will be"))
        block += ChineseLabels::GetChiStatus(reason) + ChineseLabels::GetChiStatus(m_receipt.reason2)
            + ChineseLabels::GetChiStatus(m_receipt.reason3) + blanks(8);
    else if (reason == QStringLiteral("Card retained"))
        block += ChineseLabels::GetChiStatus(reason) + blanks(24);
    else if (reason == QStringLiteral("Card expired") || reason == QStringLiteral("Annual card fee overdue"))
        block += ChineseLabels::GetChiStatus(reason) + blanks(18);
    else if (reason == QStringLiteral("Account closed") || reason == QStringLiteral("Machine out of order"))
        block += ChineseLabels::GetChiStatus(reason) + blanks(22);
    else if (reason == QStringLiteral("Account cannot be operated"))
        block += ChineseLabels::GetChiStatus(reason) + blanks(20);
    else if (reason == QStringLiteral("Others"))
        block += ChineseLabels::GetChiStatus(reason) + blanks(28);
    else if (reason.isEmpty())
        block += blanks(32);
    return block;
}
