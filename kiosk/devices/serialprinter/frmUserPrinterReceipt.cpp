// The customer receipt of the serial printer: the page heads, the masked
// cheque images and the cuts it queues, and the fields it fills in when an
// entry is sent (customer reference, exception code, cheque count and total,
// deposit status from the receipt the head was given; page numbers from the
// pages the receipt took).
#include "kiosk/devices/serialprinter/frmUserPrinter.h"

#include "kiosk/devices/serialprinter/ChineseLabels.h"
#include "kiosk/devices/usbprinter/MaskedImageCopy.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QByteArray CrLf("\r\n");
const QByteArray BlankLine(" \r\n");
const QByteArray ResetCommand("\x1B\x40", 2);
const QByteArray MidPageCommand("\x1D\xF6\x1B\x64\x17\x1B\x4A\x14", 8);

QByteArray feed(quint8 dots)
{
    return QByteArray("\x1B\x4A", 2) + char(dots);
}

QByteArray bytes(const QString &text)
{
    return text.toLatin1();
}

QByteArray blanks(int count)
{
    return QByteArray(count, ' ');
}
} // namespace

void frmUserPrinter::PrintHead(const Receipt &receipt, bool RepeatInd)
{
    try {
        if (!RepeatInd) {
            // A receipt starts on its first page, in its own language.
            m_receipt = receipt;
            m_intPage = 0;
            m_printEngChn = receipt.language;
            const QStringList parts = receipt.started.isValid()
                ? FormatJournalDateTime(receipt.started).split(QLatin1Char(' '))
                : QStringList { QString(), QString() };
            m_headDate = parts.value(0);
            m_headTime = parts.value(1);
        }
        const ReceiptHead &head = m_receipt.head;
        const QString &strAcctHolder = head.acctName;
        const QString &strBankRef = head.bankRef;
        // A card number is printed masked, as every receipt shows one.
        const QString accNo = maskCardDigits(head.account.trimmed());
        m_receiptClosed = false;
        m_imagesOnPage = 0;

        using E = PrintQueueEntry;
        queueBoth(feed(190), E::NoCut, E::HeadContent, E::NoField);
        queueBoth(blanks(10) + bytes(accNo) + CrLf, E::NoCut, E::HeadContent, E::NoField);
        const QString holder = strAcctHolder.trimmed();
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
        queueBoth(QByteArray(" "), E::NoCut, E::HeadContent, E::StatusBlock);

        const QByteArray page = QByteArray::number(m_intPage + 1);
        const bool continuation = m_intCutCnt == -1;
        queueBoth("Page " + page + " of ", page + '/', E::NoCut,
                  continuation ? E::Continuation : E::FirstPageNumber,
                  continuation ? E::ContinuationPageNumber : E::FirstPageNumberField);
        queueBoth(feed(6), E::NoCut, E::HeadContent, E::NoField);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintHead"));
    }
}

void frmUserPrinter::PrintBMP(const QString &strFileName)
{
    try {
        if (m_imagesOnPage == 4) {
            Cut(-1);
            PrintHead(m_receipt, true);
        }
        ++m_imagesOnPage;
        if (m_imagesOnPage == 3)
            queueBoth(MidPageCommand, PrintQueueEntry::NoCut, PrintQueueEntry::Always, PrintQueueEntry::NoField);

        const QByteArray file = QFile::encodeName(BlurImageFile(strFileName));
        PutInQ(English, file, 0, PrintQueueEntry::NoCut, PrintQueueEntry::Continuation, PrintQueueEntry::ChequeImage);
        PutInQ(Chinese, file, 0, PrintQueueEntry::NoCut, PrintQueueEntry::Continuation, PrintQueueEntry::ChequeImage);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintBMP"));
    }
}

void frmUserPrinter::Cut(int intNoOfDocs)
{
    try {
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
            m_receiptEndSlot = m_writeSlot > 0 ? m_writeSlot - 1 : int(m_englishQueue.size()) - 1;
        }

        const QByteArray &cutCommand = m_settings.Eject == 1 ? CutEjectCommand : CutPresentCommand;
        using E = PrintQueueEntry;
        if (pageCut) {
            queueBoth(cutCommand, E::OrdinaryCut, E::Continuation, E::NoField);
            queueBoth(ResetCommand, E::OrdinaryCut, E::Always, E::NoField);
        } else {
            queueBoth(cutCommand, E::NoCut, E::Always, E::NoField);
            queueBoth(ResetCommand, E::LastCut, E::Always, E::NoField);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("Cut"));
    }
}

void frmUserPrinter::CutOnError(int intNoOfDocs)
{
    if (!m_receiptClosed)
        queueBoth(QByteArray("\n\nOther documents captured by the machine are not available,\r\n"
                             " Please refer to bank officer."),
                  PrintQueueEntry::NoCut, PrintQueueEntry::Always, PrintQueueEntry::NoField);
    Cut(intNoOfDocs);
}

QString frmUserPrinter::BlurImageFile(const QString &FileToBeModified)
{
    try {
        return MaskedImageCopy::overlay(FileToBeModified, gSettings.ImgPath + QStringLiteral("blurcom.bmp"),
                                        gSettings.TempPicPath, QStringLiteral("frmUserPrinter"), false);
    } catch (const ZarnError &e) {
        logErrorEntry(e.info(), QStringLiteral("BlurImageFile"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BlurImageFile"));
    }
    return {};
}

void frmUserPrinter::applyPrintTimeField(PrintQueueEntry &entry, bool &notRetried)
{
    const bool english = m_printEngChn == 1;
    using E = PrintQueueEntry;
    if (entry.Kind == E::HeadContent) {
        switch (entry.FieldCode) {
        case E::ExceptionCode:
            if (!m_receipt.exceptionCode.trimmed().isEmpty())
                entry.Data += '-' + bytes(m_receipt.exceptionCode);
            entry.Data += CrLf;
            break;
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
    } else if (entry.Kind == E::Continuation && entry.FieldCode == E::ContinuationPageNumber) {
        if (m_receipt.withPictures) {
            entry.Data += QByteArray::number(m_intPage);
            if (!english)
                entry.Data += ' ' + ChineseLabels::GetChiLabel(11, 0);
            entry.Data += CrLf;
        } else {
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
            entry.Data = CrLf + bytes(FixWidth(QStringLiteral("Page 1 of 1"), 40, 0)) + CrLf;
        } else {
            entry.Data = CrLf + bytes(FixWidth(QStringLiteral("1/1 "), 46, 0)) + ChineseLabels::GetChiLabel(12, 0)
                + CrLf;
        }
    }
    entry.Length = quint8(qMin<qsizetype>(entry.Data.size(), 255));
}

QByteArray frmUserPrinter::statusBlock() const
{
    const QString &status = m_receipt.status;
    const QString &reason = m_receipt.reason1;
    if (m_printEngChn == 1) {
        QByteArray block = blanks(12) + bytes(status) + CrLf;
        const QString x = reason + QLatin1Char(' ') + m_receipt.reason2 + QLatin1Char(' ') + m_receipt.reason3;
        if (x.length() > 38)
            block += bytes(WrapText(x, 34, WrapMode::AtBlanks)) + blanks(6);
        else
            block += bytes(x) + CrLf + blanks(30);
        return block;
    }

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
