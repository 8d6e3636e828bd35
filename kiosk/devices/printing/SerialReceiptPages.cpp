// What every serial receipt shares whatever its paper: the opening of a head,
// the masked cheque pictures with the page break they bring, the note of
// CutOnError, and the fields completed alike when an entry is sent (the
// exception code after the bank reference and the page numbers).
#include "kiosk/devices/printing/SerialReceiptPrinter.h"

#include "kiosk/devices/printing/ChineseLabels.h"
#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "kiosk/devices/printing/PrinterText.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QFileInfo>

using PrinterText::BlankLine;
using PrinterText::bytes;
using PrinterText::CrLf;


// A first head copies the receipt, and the queued head fields are later completed from that copy.
// A repeated head keeps the receipt, date, time, page number and language of the first, so
// PrintBMP can hand m_receipt itself back in.
QString SerialReceiptPrinter::openHead(const Receipt &receipt, bool RepeatInd)
{
    if (!RepeatInd) {
        // A receipt starts on its first page, in its own language.
        m_receipt = receipt;
        m_intPage = 0;
        m_printEngChn = receipt.language;
        // The formatted start is split at the blank into date and time. A missing part reads as an
        // empty string through value(), as does an invalid start.
        const QStringList parts = receipt.started.isValid()
            ? FormatJournalDateTime(receipt.started).split(QLatin1Char(' '))
            : QStringList { QString(), QString() };
        m_headDate = parts.value(0);
        m_headTime = parts.value(1);
    }
    m_receiptClosed = false;
    m_imagesOnPage = 0;
    // A card number is printed masked, as every receipt shows one.
    return maskCardDigits(m_receipt.head.account.trimmed());
}

// PutInQ leaves the write slot one past its last entry and wraps it to 0, so 0 stands for the end
// of the ring: slot 255 of 256.
int SerialReceiptPrinter::lastWrittenSlot() const
{
    return m_writeSlot > 0 ? m_writeSlot - 1 : int(m_englishQueue.size()) - 1;
}

const QByteArray &SerialReceiptPrinter::cutCommand() const
{
    return m_settings.Eject == 1 ? m_commands.CutEject : m_commands.CutPresent;
}

void SerialReceiptPrinter::PrintBMP(const QString &strFileName)
{
    try {
        // Tested before the picture is queued, so a page breaks only when another picture follows.
        // With three per page, the fourth call cuts and repeats the head; openHead resets the
        // count, and this picture becomes number 1.
        if (m_imagesOnPage == imagesPerPage()) {
            Cut(-1);
            PrintHead(m_receipt, true);
        }
        ++m_imagesOnPage;
        queueBeforePicture(m_imagesOnPage);

        // If masking failed the path is empty; sendEntry then sends nothing for this entry and
        // moves on.
        const QString file = BlurImageFile(strFileName);
        queueImageBoth(file, file, PrintQueueEntry::NoCut, PrintQueueEntry::Continuation,
                       PrintQueueEntry::ChequeImage);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintBMP"));
    }
}

void SerialReceiptPrinter::CutOnError(int intNoOfDocs)
{
    // After init and before any head the receipt counts as closed, and only the cut is queued.
    if (!m_receiptClosed)
        queueBoth(QByteArray("\n\nOther documents captured by the machine are not available,\r\n"
                             " Please refer to bank officer."),
                  PrintQueueEntry::NoCut, PrintQueueEntry::Always, PrintQueueEntry::NoField);
    Cut(intNoOfDocs);
}

QString SerialReceiptPrinter::BlurImageFile(const QString &FileToBeModified)
{
    try {
        return MaskedImageCopy::overlay(FileToBeModified, gSettings.ImgPath + QStringLiteral("blurcom.bmp"),
                                        gSettings.TempPicPath, m_formName, false);
    } catch (const ZarnError &e) {
        logErrorEntry(e.info(), QStringLiteral("BlurImageFile"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BlurImageFile"));
    }
    return {};
}

// Works on the copy sendEntry took from the ring. The queued data stays unfinished, so a retry
// completes it afresh instead of appending the field twice.
void SerialReceiptPrinter::applyPrintTimeField(PrintQueueEntry &entry, bool &notRetried)
{
    const bool english = m_printEngChn == 1;
    using E = PrintQueueEntry;
    if (entry.Kind == E::HeadContent) {
        if (entry.FieldCode == E::ExceptionCode) {
            // A code of 05 appends "-05" and the line end; without a code the line is just ended.
            if (!m_receipt.exceptionCode.trimmed().isEmpty())
                entry.Data += '-' + bytes(m_receipt.exceptionCode);
            entry.Data += CrLf;
        } else {
            fillHeadField(entry, notRetried);
        }
    } else if (entry.Kind == E::Continuation && entry.FieldCode == E::ContinuationPageNumber) {
        if (m_receipt.withPictures) {
            entry.Data += QByteArray::number(m_intPage);
            if (!english)
                entry.Data += ' ' + ChineseLabels::GetChiLabel(11, 0);
            entry.Data += CrLf;
        } else {
            // The lasting effect is m_printOnce: from here on sendEntry drops the remaining head
            // contents and pictures of a receipt without cheque pictures.
            entry.Data = BlankLine;
            notRetried = true;
            m_printOnce = true;
        }
    } else if (entry.Kind == E::FirstPageNumber && entry.FieldCode == E::FirstPageNumberField) {
        if (m_receipt.withPictures) {
            entry.Data += QByteArray::number(m_intPage);
            if (!english)
                entry.Data += ' ' + ChineseLabels::GetChiLabel(12, 0);
            entry.Data += CrLf;
        } else if (english) {
            // Such a receipt has one page, so the finished text replaces the queued data.
            entry.Data = CrLf + bytes(FixWidth(QStringLiteral("Page 1 of 1"), 40, 0)) + CrLf;
        } else {
            entry.Data = CrLf + bytes(FixWidth(QStringLiteral("1/1 "), 46, 0)) + ChineseLabels::GetChiLabel(12, 0)
                + CrLf;
        }
    }
    // Length holds one byte: 300 bytes are recorded as 255, where a plain cast would give 44.
    entry.Length = quint8(qMin<qsizetype>(entry.Data.size(), 255));
}
