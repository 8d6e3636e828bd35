#pragma once

#include "kiosk/devices/printing/PrintedDocument.h"

#include <QFont>
#include <QObject>
#include <QPageSize>
#include <QPainter>

#include <functional>
#include <memory>

class PrintQueue;
class QPrinter;

// The program's one current printer, in the manner of a toolkit printer
// object: pixel units, a current position, a font, lines of text, pictures
// drawn at a given size, a paper size and the end of a document. The first
// output after an end of document begins the next document at the position
// set before it (the top-left corner after an end of document); every
// document is one print job.
//
// Jobs go to the CUPS queue named by the device name, or, with a PDF folder,
// into one PDF file per document there. With a job queue, every document is
// handed to that queue by the printer object itself, so that the job it
// became is known (a PDF file included). Every ended document is also
// reported with what was drawn on it and its job.
class PrinterObject : public QObject
{
    Q_OBJECT

public:
    // Resolution of PDF output: the receipt printer's 200 dots per inch.
    static constexpr int PdfDotsPerInch = 200;

    static PrinterObject &instance();

    PrinterObject();
    ~PrinterObject() override;

    QString DeviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name)
    {
        m_deviceName = name;
        m_resolution = 0;
    }

    // Empty: print to the CUPS queue.
    void setPdfFolder(const QString &folder)
    {
        m_pdfFolder = folder;
        m_resolution = 0;
    }
    QString pdfFolder() const { return m_pdfFolder; }

    // The queue that takes the documents as jobs; nullptr: the CUPS queue
    // named by the device name when the printer prints there, none with a
    // PDF folder.
    void setJobQueue(PrintQueue *queue) { m_jobQueue = queue; }
    PrintQueue *jobQueue() const { return m_jobQueue; }

    // Tests hand in a printer of their own (one whose print system fails),
    // used as it is; nullptr: the print system's or the PDF files.
    using PrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
    void setPrinterMaker(PrinterMaker maker)
    {
        m_printerMaker = std::move(maker);
        m_resolution = 0;
    }

    // Paper of the following documents; an invalid size keeps the current one.
    void setPaperSize(int number, const QPageSize &size);
    // The size a media name describes, for papers the site names in the INI
    // file: a PWG self-describing name such as "custom_cas-form_80x480mm" or
    // "na_index-4x6_4x6in"; invalid for any other text.
    static QPageSize mediaSize(const QString &media);
    int PaperSize() const { return m_paperSize; }

    void setFont(const QString &family, int pointSize, bool bold, bool italic);
    QFont font() const { return m_font; }

    int CurrentX = 0;
    int CurrentY = 0;

    // Prints the text at the current position and moves to the left edge of
    // the next line; a CR LF inside the text starts a further line.
    void Print(const QString &text = QString());
    void PaintPicture(const QImage &picture, int x, int y, int width, int height);
    // Draws the text with its top-left corner at the point, in the current
    // font, without moving the current position (the device context's text
    // output).
    void TextOut(int x, int y, const QString &text);

    // Width of the printable area and of a text in the current font, in pixels.
    int ScaleWidth();
    int TextWidth(const QString &text);
    int TextHeight();
    // Resolution of the printer the documents go to.
    int DotsPerInch();

    // Hands the document to the print system; throws ZarnError when the
    // print system does not take it (the document is dropped), with the
    // queue's reason when it refused the job.
    void EndDoc();
    // Drops the document being drawn.
    void KillDoc();
    bool documentOpen() const { return m_printer != nullptr; }
    // Whether the last document went to the print system whole: false while
    // one is being drawn, after one was dropped and after one the print
    // system did not take.
    bool lastDocumentSent() const { return m_lastDocumentSent; }

    // Forgets the device name, the paper, the font and any open document.
    void reset();

    static void paintItem(QPainter &painter, const PrintItem &item);

signals:
    void documentEnded(const PrintedDocument &document);

private:
    void beginDocument();
    void newPage();
    QSize pageSizePixels() const;
    std::unique_ptr<QPrinter> makePrinter() const;
    void removeJobFile();
    // The queue the documents are handed to; nullptr: none.
    PrintQueue *queueInUse();

    QString m_deviceName;
    QString m_pdfFolder;
    PrinterMaker m_printerMaker;
    PrintQueue *m_jobQueue = nullptr;
    std::unique_ptr<PrintQueue> m_cupsQueue;
    // The file a document for the job queue is written to, when it goes to
    // no PDF folder.
    QString m_jobFile;
    int m_paperSize = 0;
    QPageSize m_pageSize;
    QFont m_font;
    int m_documentNumber = 0;
    // The resolution of the printer named, once asked for.
    int m_resolution = 0;

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    bool m_lastDocumentSent = true;
    PrintedDocument m_document;
};
