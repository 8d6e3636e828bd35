// The notch printer's receipt head with labels and its report print-out.
#include "kiosk/devices/printing/UsbReceiptLayout.h"
#include "kiosk/devices/printing/UsbSpooler.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QFile>
#include <QTextStream>

namespace {

// ResetPrinterScale leaves Courier at 10 points, so PrintLog sets this size again after each form
// it closes.
constexpr int ReportFontSize = 8;
// The last line of a report page, and where its marks stand, in millimetres.
constexpr double ReportPageEnd = 455;
constexpr double ReportContinueMark = 470;
constexpr double ReportNextPageTop = 50;
// A report line count is an Integer.
constexpr qsizetype ReportLineLimit = 32767;
// A report line that starts so is a cut, not a line.
const QString ReportPageMark = QStringLiteral("!-");

// Where the end mark of a report stands, by where its text ended.
std::pair<double, QString> reportEndMark(double textEnd)
{
    // The ranges meet without a gap: text ending at 141 gets one dot at 140, at 141.5 two dots at
    // 305, and at 301.5 three dots at 470. The mark sets the form's length, so a short report
    // takes a short form.
    if (textEnd <= 141)
        return { 140, QStringLiteral(".") };
    if (textEnd <= 301)
        return { 305, QStringLiteral("..") };
    return { 470, QStringLiteral("...") };
}

QString reportTime()
{
    return Clock::instance().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// Draws the head picture at the top of the form and the record's fields below it, each with its
// label, in the language m_printLanguage selects. It closes no document: what follows goes on the
// same form, in Courier 9.
void frmUserPrinterUSB_NOTCH::PrintHeadUSB()
{
    MillimetrePrinter &p = m_printer;
    const bool english = m_printLanguage == 1;
    const QString exceptionCode = m_receipt.exceptionCode.trimmed();
    p.Print();
    p.setCurrentY(0);
    const QImage picture = UsbReceiptLayout::loadPicture(
        gSettings.AppPath + (english ? QStringLiteral("bmp/headEn.bmp") : QStringLiteral("bmp/headCh.bmp")));
    p.PaintPicture(picture, p.CurrentX(), p.CurrentY(), 75, 35);
    // The picture's height is added by hand, so that the first field starts below the picture and
    // not on it.
    p.setCurrentY(p.CurrentY() + 35);

    const NotchReceiptRecord &r = m_record;
    // A reference 123 with exception code E5 reads 123-E5. With no reference this would be a bare
    // "-E5", which is why the Bank Ref line below tests r.bankRef and not this text.
    const QString bankRef = exceptionCode.isEmpty() ? r.bankRef : r.bankRef + QLatin1Char('-') + exceptionCode;
    if (english) {
        // An empty value drops its whole line, label included, so the lines after it move up. The
        // label's width of 17 matches the indent of the account name, which keeps the values in
        // one column.
        const auto line = [&p](const char *label, const QString &value) {
            if (!value.isEmpty())
                p.Print(FixWidth(QString::fromLatin1(label), 17, 1) + value);
        };
        line("Date:", r.date);
        line("Time:", r.time);
        line("Account Info:", r.accountNumber);
        if (!r.accountName.isEmpty()) {
            // A name of more than 20 characters ends in column 37; a longer
            // one than 37 starts at the edge.
            const qsizetype indent = r.accountName.size() <= 20 ? 17 : std::max<qsizetype>(0, 37 - r.accountName.size());
            // A name of 25 characters gets 12 blanks and so ends in column 37; one of 40 gets
            // none.
            p.Print(QString(indent, QLatin1Char(' ')) + r.accountName);
        }
        line("Customer Ref:", r.customerRef);
        line("Bank Ref No:", r.bankRef.isEmpty() ? QString() : bankRef);
        // The count is text: it is judged as a number, so that "0" prints no line, where a test
        // for empty text would let it through.
        if (Val(r.chequeCount) != 0)
            line("Cheque accepted:", r.chequeCount);
        line("Total Amount:", r.amount);
        line("Deposit Status:", r.statusLine1);
    } else {
        setMingLiUFont(9);
        const double valueX = MillimetrePrinter::designDots(200);
        // The position is read once, before either text is drawn, so that label and value share a
        // line whatever TextOut does to the position. The empty Print then moves to the next line.
        // The result says whether the field was printed, for lines that depend on it.
        const auto field = [&](int label, const QString &value) {
            if (value.isEmpty())
                return false;
            const double x = p.CurrentX();
            const double y = p.CurrentY();
            p.TextOut(x, y, chineseLabel(label));
            p.TextOut(x + valueX, y, value);
            p.Print();
            return true;
        };
        const auto ownLine = [&](const QString &value) {
            if (value.isEmpty())
                return;
            p.TextOut(p.CurrentX() + valueX, p.CurrentY(), value);
            p.Print();
        };
        field(1, r.date);
        field(2, r.time);
        // In this language the account name hangs on the number: without a number neither is
        // printed.
        if (field(3, r.accountNumber))
            ownLine(r.accountName);
        field(5, r.customerRef);
        // Written out rather than through field(), because the exception code has a place of its
        // own, 250 design dots from the label, instead of being joined to the reference.
        if (!r.bankRef.isEmpty()) {
            const double x = p.CurrentX();
            const double y = p.CurrentY();
            p.TextOut(x, y, chineseLabel(4));
            p.TextOut(x + valueX, y, r.bankRef);
            if (!exceptionCode.isEmpty())
                p.TextOut(x + MillimetrePrinter::designDots(250), y, QLatin1Char('-') + exceptionCode);
            p.Print();
        }
        if (Val(r.chequeCount) != 0)
            field(6, r.chequeCount);
        field(7, r.amount);
        // The second and third status lines continue the first and are left out when it is empty.
        if (field(8, r.statusLine1)) {
            ownLine(r.statusLine2);
            ownLine(r.statusLine3);
        }
        p.setCurrentY(p.CurrentY() + 25);
    }
    setCourierFont(9);
}

// Prints a text file as one or more forms and then waits for their jobs. True means that the wait
// ended well; missing paper, a file that does not open, too many lines or a printing error give
// false, with the reason in the log.
bool frmUserPrinterUSB_NOTCH::PrintLog(const QString &FileName)
{
    MillimetrePrinter &p = m_printer;
    frmLogger &log = frmLogger::instance();
    setCourierFont(ReportFontSize);
    p.setCurrentY(NotchDistance + 50);
    bool result = false;
    try {
        Working = true;
        if (!isPaperAvailable) {
            log.Warn(QStringLiteral("Log File: ") + FileName + QStringLiteral(" is Not successfully printed on")
                     + reportTime());
            log.Warn(QStringLiteral("PaperEnd/Printer is NOT working..."));
        } else {
            QFile file(FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw ZarnError(53, QStringLiteral("frmUserPrinterUSB_NOTCH"), QStringLiteral("File not found: ") + FileName);
            // The whole file is read before anything is printed, so a report of 32768 lines fails
            // here with no form sent.
            QStringList lines;
            QTextStream in(&file);
            while (!in.atEnd())
                lines << in.readLine();
            file.close();
            if (lines.size() > ReportLineLimit)
                throw ZarnError(6, QStringLiteral("frmUserPrinterUSB_NOTCH"), QStringLiteral("Overflow"));

            // The mark's place comes from where the text ended, so it must be worked out before
            // the position is moved. ResetPrinterScale then returns to the top left corner in 10
            // points, hence the font set once more.
            const auto endForm = [&] {
                const auto [position, mark] = reportEndMark(p.CurrentY());
                p.setCurrentY(position);
                p.Print(mark);
                p.EndDoc();
                ResetPrinterScale();
                setCourierFont(ReportFontSize);
            };
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const bool last = i + 1 == lines.size();
                // A page mark cuts: the form ends where its text ended and
                // the next part starts a form of its own, as a report does.
                if (lines[i].startsWith(ReportPageMark)) {
                    // With no document open, as when the file begins with a page mark, there is no
                    // form to end and just the starting position is set. A page mark on the last
                    // line closes the form here too, so skipping the branch for the last line
                    // below leaves nothing open.
                    if (p.device().documentOpen())
                        endForm();
                    p.setCurrentY(NotchDistance + 50);
                    continue;
                }
                p.Print(lines[i]);
                // The last line is left to endForm even on a full page: ending at 456 it gets
                // three dots at 470, while the same position with lines still to come gets the
                // eight dots that announce another page.
                if (!last && p.CurrentY() >= ReportPageEnd) {
                    p.setCurrentY(ReportContinueMark);
                    p.Print(QStringLiteral("........"));
                    p.EndDoc();
                    ResetPrinterScale();
                    setCourierFont(ReportFontSize);
                    p.setCurrentY(ReportNextPageTop);
                } else if (last) {
                    endForm();
                }
            }
            log.Info(QStringLiteral("Log File: ") + FileName + QStringLiteral(" is successfully printed on ") + reportTime());
            QString why;
            // EndDoc hands the forms over one by one; whether they were delivered is learned here,
            // within the queue's wait limit.
            result = awaitJobs(UsbSpooler::QueueWaitLimitMs, &why);
            if (!result)
                log.Warn(QStringLiteral("Print not delivered: ") + why);
        }
    } catch (const std::exception &e) {
        // Drops the form being drawn. Forms already ended are not called back here, unlike in
        // failedReceipt.
        p.KillDoc();
        logErrorEntry(errorInfoOf(e), QStringLiteral("PrintLog"));
        result = false;
    }
    // Reached on success, on missing paper and after an error alike, so that the next print does
    // not start from the place where this one stopped.
    ResetPrinterScale();
    setCourierFont(ReportFontSize);
    return result;
}
