/*
 * Composes USB receipt pages and draws them on a PrinterObject. The static functions only build
 * text, so they need no printer; the print methods send that text and the pictures to it. A page
 * runs from printHead through any further lines and pictures to printPageTail. The printer's
 * CurrentY carries the position from one step to the next, and the layout itself moves it down
 * after each picture.
 */
#include "kiosk/devices/printing/UsbReceiptLayout.h"

#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QString indent()
{
    return QString(UsbReceiptLayout::LabelWidth, QLatin1Char(' '));
}

// The leading whole number of a text, 0 when it does not begin with one.
long leadingWholeNumber(const QString &text)
{
    // "12 pcs" gives 12. Without a match the captured text is empty and toLong() returns 0, as it
    // also does for a number too large for a long.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    return number.match(text).captured(1).toLong();
}

} // namespace

QStringList UsbReceiptLayout::holderNameLines(const QString &holderName, const UsbReceiptLabels &labels)
{
    // With the 17-character label, 23 characters fill a line of 40.
    if (holderName.size() <= 23)
        return { labels.accountName + holderName };
    const QStringList words = holderName.split(QLatin1Char(' '));
    QStringList lines;
    if (words.size() < 2) {
        // One long word: print it whole on the label line rather than lose it.
        lines << labels.accountName + holderName;
        return lines;
    }
    // The first two words share the label line and each later one gets its own: "North Harbour
    // Trading Company" (29 characters) prints as "North Harbour", "Trading" and "Company".
    if (!words[0].isEmpty() && !words[1].isEmpty())
        lines << labels.accountName + words[0] + QLatin1Char(' ') + words[1];
    else
        lines << labels.accountName;
    for (qsizetype i = 2; i < words.size(); ++i) {
        if (!words[i].isEmpty())
            lines << indent() + words[i];
    }
    return lines;
}

QString UsbReceiptLayout::secondLine(const QString &acctName)
{
    // Twenty characters after the 17 blanks also end in character 37, so the two cases meet there.
    // A text of 25 characters gets 12 blanks in front.
    if (acctName.size() <= 20)
        return indent() + acctName;
    // Right-aligned to end in character 37; a longer text starts at the edge.
    return QString(std::max<qsizetype>(0, 37 - acctName.size()), QLatin1Char(' ')) + acctName;
}

QString UsbReceiptLayout::statusBlock(const QString &status, const QStringList &reasons)
{
    QString block = status + QStringLiteral("\r\n");
    for (const QString &reason : reasons) {
        if (!reason.isEmpty())
            block += indent() + reason + QStringLiteral("\r\n");
    }
    return block;
}

QStringList UsbReceiptLayout::headLines(const UsbReceiptHead &head, const QString &holderName, const QString &reason1,
                                        const UsbReceiptLabels &labels)
{
    QStringList lines;
    if (!head.HeadDate.isEmpty())
        lines << labels.date + head.HeadDate;
    if (!head.HeadTime.isEmpty())
        lines << labels.time + head.HeadTime;
    // Unlike the other head lines, this one is printed even when empty: the label then stands
    // alone.
    lines << holderNameLines(holderName, labels);
    if (!head.HeadAccNo.isEmpty())
        lines << labels.accountNumber + head.HeadAccNo;
    if (!head.HeadAcctName.isEmpty())
        lines << secondLine(head.HeadAcctName);
    if (!head.HeadCustRef.isEmpty())
        lines << labels.contactNo + head.HeadCustRef;
    // An empty or zero count drops the line, label included. What prints is the original text, not
    // the number read from it.
    if (leadingWholeNumber(head.HeadTotCheq) != 0)
        lines << labels.chequeAccepted + head.HeadTotCheq;
    if (!head.HeadTotAmt.isEmpty())
        lines << labels.totalAmount + head.HeadTotAmt;
    if (!head.HeadTransStat.isEmpty())
        lines << labels.depositStatus + head.HeadTransStat;
    // The reason is compared with fixed English texts; any other reason adds nothing here. The
    // sentences are cut by hand into lines of at most 40 characters.
    const QString reason = reason1.trimmed();
    if (reason == QStringLiteral("Card retained")) {
        lines << QStringLiteral("An error has occurred in this ") << QStringLiteral("transaction.Your card has been retained.")
              << QStringLiteral("Please contact the bank for assistance.");
    } else if (reason == QStringLiteral("Invalid account")) {
        lines << QStringLiteral("Account number invalid .Please contact ") << QStringLiteral("the bank for assistance.");
    }
    return lines;
}

QImage UsbReceiptLayout::loadPicture(const QString &fileName)
{
    // The constructor does not throw: a missing file and an unreadable picture both show up as a
    // null image.
    const QImage picture(fileName);
    if (picture.isNull())
        throw ZarnError(481, QStringLiteral("frmUserPrinterUSB"), QStringLiteral("Invalid picture: ") + fileName);
    return picture;
}

void UsbReceiptLayout::setReceiptFont()
{
    m_printer.setFont(QStringLiteral("Courier New"), 9, true, false);
}

void UsbReceiptLayout::printHead(const QString &headPicture, const UsbReceiptHead &head, const QString &holderName,
                                 const QString &reason1)
{
    // Loaded before anything is printed, so a missing picture throws while the page is still
    // untouched.
    const QImage picture = loadPicture(headPicture);
    m_printer.Print();
    // Goes back to the top after the blank Print, so that the picture starts at the upper edge.
    m_printer.CurrentY = 0;
    m_printer.PaintPicture(picture, 0, m_printer.CurrentY, PictureWidth, PictureHeight);
    m_printer.CurrentY += PictureHeight;
    printLines(headLines(head, holderName, reason1, m_labels));
    // Set only after the head lines, which therefore print in whatever font was selected before
    // the call.
    setReceiptFont();
}

void UsbReceiptLayout::printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        m_printer.Print(line);
}

void UsbReceiptLayout::printPicture(const QImage &picture)
{
    // The picture is drawn at 600 by 300 whatever its own size. Keeping to PicturesPerPage is left
    // to the caller.
    m_printer.PaintPicture(picture, 0, m_printer.CurrentY, PictureWidth, PictureHeight);
    m_printer.CurrentY += PictureHeight;
}

void UsbReceiptLayout::printPageTail(int pageNo, int pageCount, const QString &tailNotePicture)
{
    m_printer.Print();
    // Must come before the page line, whose width is measured in the current font.
    setReceiptFont();
    printPageLine(pageNo, pageCount);
    m_printer.Print();
    m_printer.Print();
    if (pageNo == pageCount)
        m_printer.PaintPicture(loadPicture(tailNotePicture), 0, m_printer.CurrentY, PictureWidth, PictureHeight);
    // CurrentY moves on even without the tail note, so the tail takes the same room on every page.
    m_printer.CurrentY += PictureHeight;
    setReceiptFont();
}

void UsbReceiptLayout::printPageLine(int pageNo, int pageCount)
{
    const QString text = m_labels.pageLine(pageNo, pageCount);
    // With a page width of 600 and a text width of 120, the line starts at 480.
    m_printer.CurrentX = m_printer.ScaleWidth() - m_printer.TextWidth(text);
    m_printer.Print(text);
}
