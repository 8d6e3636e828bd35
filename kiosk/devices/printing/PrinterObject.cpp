/*
 * Draws documents with a QPainter on a QPrinter and hands each finished one over as a job. The
 * first Print, PaintPicture or TextOut opens the document through beginDocument; each output
 * becomes a PrintItem that is painted and appended to the record's last page. EndDoc ends the
 * painting, submits the written file when a queue is in use and emits the record, while KillDoc
 * drops it. A non-null m_printer marks an open document, and the measuring methods use that
 * printer or make a passing one.
 */
#include "kiosk/devices/printing/PrinterObject.h"

#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/PrintQueue.h"
#include "kiosk/foundation/ErrorEntry.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>

PrinterObject &PrinterObject::instance()
{
    static PrinterObject printer;
    return printer;
}

PrinterObject::PrinterObject()
{
    setFont(QStringLiteral("Courier New"), 9, true, false);
}

PrinterObject::~PrinterObject()
{
    KillDoc();
}

void PrinterObject::setPaperSize(int number, const QPageSize &size)
{
    // Within this class the number is only recorded; the size is what the printer gets, and an
    // open document takes it at its next page.
    m_paperSize = number;
    if (size.isValid())
        m_pageSize = size;
}

QPageSize PrinterObject::mediaSize(const QString &media)
{
    // The middle part cannot hold an underscore, so in "na_index-4x6_4x6in" it takes "index-4x6"
    // and the captures are 4, 6 and "in".
    static const QRegularExpression size(QStringLiteral("^[a-z0-9]+_[^_]*_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(mm|in)$"));
    const QRegularExpressionMatch match = size.match(media.trimmed());
    if (!match.hasMatch())
        return QPageSize();
    const double width = match.captured(1).toDouble();
    const double length = match.captured(2).toDouble();
    if (width <= 0 || length <= 0)
        return QPageSize();
    const QPageSize::Unit unit = match.captured(3) == QLatin1String("in") ? QPageSize::Inch : QPageSize::Millimeter;
    return QPageSize(QSizeF(width, length), unit, media.trimmed(), QPageSize::ExactMatch);
}

void PrinterObject::setFont(const QString &family, int pointSize, bool bold, bool italic)
{
    m_font = QFont(family, pointSize, bold ? QFont::Bold : QFont::Normal, italic);
    // Courier New is rarely installed on Linux: fall back to a typewriter face
    // so that the fixed-width layout of the receipts holds.
    m_font.setStyleHint(QFont::TypeWriter);
    if (m_printer)
        m_painter.setFont(m_font);
}

std::unique_ptr<QPrinter> PrinterObject::makePrinter() const
{
    if (m_printerMaker)
        return m_printerMaker();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_pdfFolder.isEmpty()) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(m_deviceName);
    } else {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(PdfDotsPerInch);
        // Full page without margins puts pixel 0,0 at the paper's corner. At 200 dots per inch,
        // paper 80 mm wide is about 630 pixels across.
        printer->setFullPage(true);
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    if (m_pageSize.isValid())
        printer->setPageSize(m_pageSize);
    return printer;
}

void PrinterObject::beginDocument()
{
    // Each output method calls this first, so an open document must be left as it is.
    if (m_printer)
        return;
    m_lastDocumentSent = false;
    m_printer = makePrinter();
    m_document = PrintedDocument {};
    m_document.printerName = m_deviceName;
    m_document.paperSize = m_paperSize;
    m_document.dotsPerInch = m_printer->resolution();
    if (!m_pdfFolder.isEmpty() && !m_printerMaker) {
        QDir().mkpath(m_pdfFolder);
        // The first document becomes job0001.pdf. Neither KillDoc nor reset turns the count back,
        // so a dropped document leaves a gap in the numbers.
        m_document.outputFile = QDir(m_pdfFolder).filePath(
            QStringLiteral("job%1.pdf").arg(++m_documentNumber, 4, 10, QLatin1Char('0')));
        m_printer->setOutputFileName(m_document.outputFile);
    } else if (queueInUse() && !m_printerMaker) {
        // Qt's CUPS printer writes the job's PDF into a file that is not
        // named *.pdf instead of printing it; the file is made first, so that
        // only the kiosk's user can read it.
        QTemporaryFile file(QDir::temp().filePath(QStringLiteral("zarn-job-XXXXXX.prn")));
        // Otherwise the file would be deleted at the end of this block, before the job is written;
        // removeJobFile deletes it later.
        file.setAutoRemove(false);
        if (file.open()) {
            m_jobFile = file.fileName();
            m_printer->setOutputFileName(m_jobFile);
        }
    }
    if (!m_painter.begin(m_printer.get())) {
        // With the printer gone documentOpen() is false again, and the next output tries a new
        // document.
        m_printer.reset();
        removeJobFile();
        throw ZarnError(482, QStringLiteral("Printer"),
                        QStringLiteral("Printer error: cannot begin a document on '") + m_deviceName + QLatin1Char('\''));
    }
    m_painter.setFont(m_font);
    m_document.pages.append(PrintedPage { pageSizePixels(), {} });
}

QSize PrinterObject::pageSizePixels() const
{
    return m_printer ? QSize(m_printer->width(), m_printer->height()) : QSize();
}

void PrinterObject::newPage()
{
    // A new paper size has to be set before the page is started to apply to it.
    if (m_pageSize.isValid())
        m_printer->setPageSize(m_pageSize);
    m_printer->newPage();
    m_document.pages.append(PrintedPage { pageSizePixels(), {} });
    CurrentX = 0;
    CurrentY = 0;
}

void PrinterObject::Print(const QString &text)
{
    beginDocument();
    const QFontMetrics metrics(m_font, m_printer.get());
    // An empty text splits into one empty line, so Print() without a text still moves down a line.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        // With a line height of 30 on a page of 1000, a line at 970 still fits and one at 971 goes
        // to a new page. At the top no page is started, so a line taller than the page cannot
        // leave an empty one behind.
        if (CurrentY > 0 && CurrentY + metrics.height() > pageSizePixels().height())
            newPage();
        PrintItem item;
        item.kind = PrintItem::Kind::Text;
        item.position = QPoint(CurrentX, CurrentY);
        item.text = line;
        item.font = m_font;
        item.size = QSize(metrics.horizontalAdvance(line), metrics.height());
        paintItem(m_painter, item);
        m_document.pages.last().items.append(item);
        CurrentX = 0;
        CurrentY += metrics.height();
    }
}

void PrinterObject::PaintPicture(const QImage &picture, int x, int y, int width, int height)
{
    // Checked before beginDocument, so that a bad picture opens no document.
    if (picture.isNull())
        throw ZarnError(481, QStringLiteral("Printer"), QStringLiteral("Invalid picture"));
    beginDocument();
    PrintItem item;
    item.kind = PrintItem::Kind::Picture;
    item.position = QPoint(x, y);
    item.image = picture;
    item.size = QSize(width, height);
    paintItem(m_painter, item);
    m_document.pages.last().items.append(item);
}

void PrinterObject::TextOut(int x, int y, const QString &text)
{
    // Unlike Print, this neither splits the text at CR LF nor starts a new page; the caller
    // chooses a point on the paper.
    beginDocument();
    const QFontMetrics metrics(m_font, m_printer.get());
    PrintItem item;
    item.kind = PrintItem::Kind::Text;
    item.position = QPoint(x, y);
    item.text = text;
    item.font = m_font;
    item.size = QSize(metrics.horizontalAdvance(text), metrics.height());
    paintItem(m_painter, item);
    m_document.pages.last().items.append(item);
}

void PrinterObject::paintItem(QPainter &painter, const PrintItem &item)
{
    if (item.kind == PrintItem::Kind::Picture) {
        painter.drawImage(QRect(item.position, item.size), item.image);
        return;
    }
    painter.setFont(item.font);
    const QFontMetrics metrics(item.font, painter.device());
    // drawText wants the baseline while items keep their top edge: with a top of 100 and an ascent
    // of 12, the text is drawn at 112.
    painter.drawText(item.position.x(), item.position.y() + metrics.ascent(), item.text);
}

int PrinterObject::ScaleWidth()
{
    if (m_printer)
        return m_printer->width();
    // Measured on a passing printer, so that asking for the width opens no document.
    return makePrinter()->width();
}

int PrinterObject::TextWidth(const QString &text)
{
    if (m_printer)
        return QFontMetrics(m_font, m_printer.get()).horizontalAdvance(text);
    const auto printer = makePrinter();
    return QFontMetrics(m_font, printer.get()).horizontalAdvance(text);
}

int PrinterObject::TextHeight()
{
    if (m_printer)
        return QFontMetrics(m_font, m_printer.get()).height();
    const auto printer = makePrinter();
    return QFontMetrics(m_font, printer.get()).height();
}

int PrinterObject::DotsPerInch()
{
    if (m_printer)
        return m_printer->resolution();
    // Asking the print system costs a round trip: once per printer is enough.
    if (m_resolution == 0)
        m_resolution = makePrinter()->resolution();
    // Zero means not asked yet; the setters of the device name, PDF folder and printer maker put
    // it back to zero, as each can change the printer.
    return m_resolution;
}

void PrinterObject::EndDoc()
{
    if (!m_printer)
        return;
    // The painter's end hands the job over: a job the print system did not
    // take is no print, whatever was drawn.
    const bool taken = m_painter.end();
    // Page size and title must be read before the printer is destroyed below.
    const QString media = m_printer->pageLayout().pageSize().key();
    const QString title = m_printer->docName();
    m_printer.reset();
    CurrentX = 0;
    CurrentY = 0;
    // The record is moved aside and the state cleared before anything can throw, so the next
    // document starts fresh even after a failure.
    PrintedDocument document = m_document;
    m_document = PrintedDocument {};
    // It ends in a throw, so nothing after a call to it runs: no success is noted and no signal
    // goes out.
    const auto dropped = [&](const QString &why) {
        if (!document.outputFile.isEmpty())
            QFile::remove(document.outputFile);
        removeJobFile();
        throw ZarnError(482, QStringLiteral("Printer"),
            QStringLiteral("Printer error: the print system did not take the document for '")
                + m_deviceName + QLatin1Char('\'') + why);
    };
    if (!taken)
        dropped(QString());
    if (PrintQueue *queue = queueInUse()) {
        // The painter's end only wrote the file: the queue's answer says
        // whether the job was taken.
        const QString file = m_jobFile.isEmpty() ? document.outputFile : m_jobFile;
        const PrintQueue::Submission submission
            = queue->submitDocument(m_deviceName, file, title, media);
        if (submission.job == 0)
            dropped(QStringLiteral(": ") + submission.refusal);
        document.job = submission.job;
        // Does nothing for a document in the PDF folder, which has no job file; its PDF stays.
        removeJobFile();
    }
    // Set before the signal, so directly connected slots already see the document as sent.
    m_lastDocumentSent = true;
    emit documentEnded(document);
}

PrintQueue *PrinterObject::queueInUse()
{
    // A queue that was set wins even with a PDF folder or a printer maker; the CUPS queue is made
    // at first need.
    if (m_jobQueue)
        return m_jobQueue;
    if (!m_pdfFolder.isEmpty() || m_printerMaker)
        return nullptr;
    if (!m_cupsQueue)
        m_cupsQueue = std::make_unique<CupsPrintQueue>();
    return m_cupsQueue.get();
}

void PrinterObject::removeJobFile()
{
    if (m_jobFile.isEmpty())
        return;
    QFile::remove(m_jobFile);
    m_jobFile.clear();
}

void PrinterObject::KillDoc()
{
    if (!m_printer)
        return;
    // Aborted before the painter ends, since ending it would otherwise hand the job over.
    m_printer->abort();
    m_painter.end();
    m_printer.reset();
    if (!m_document.outputFile.isEmpty())
        QFile::remove(m_document.outputFile);
    removeJobFile();
    m_document = PrintedDocument {};
    CurrentX = 0;
    CurrentY = 0;
}

void PrinterObject::reset()
{
    KillDoc();
    // KillDoc returns early when no document is open, so a position set beforehand is cleared
    // here.
    CurrentX = 0;
    CurrentY = 0;
    m_deviceName.clear();
    m_pdfFolder.clear();
    m_printerMaker = nullptr;
    m_jobQueue = nullptr;
    m_lastDocumentSent = true;
    m_resolution = 0;
    m_paperSize = 0;
    m_pageSize = QPageSize();
    setFont(QStringLiteral("Courier New"), 9, true, false);
}
