#pragma once

#include "kiosk/devices/printing/SerialReceiptPrinter.h"

// The serial receipt printer on a plain paper roll: instead of filling in
// the fields of a preprinted form, it prints its own head picture and field
// labels, a rule under the head, up to six cheque pictures per page, a page
// number at the foot of every page and a tail note at the end of the receipt.
// The kiosk does not use it; it is a model of its own on the printer seam.
class frmUserPrinterOri : public SerialReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QByteArray CutEjectCommand { "\x0A\x0A\x0A\x1B\x69\x1D\x65\x05\x00", 9 };
    static inline const QByteArray CutPresentCommand { "\x0A\x0A\x0A\x1B\x69\x1D\x65\x03\xC8", 9 };
    static inline const QByteArray EjectCommand { "\x1D\x65\x05\x00", 4 };

    // The pictures the printouts carry, in the image folder.
    static inline const QString EnglishHeadPicture = QStringLiteral("HeadEn.bmp");
    static inline const QString ChineseHeadPicture = QStringLiteral("HeadCh.bmp");
    static inline const QString RulePicture = QStringLiteral("drawline.bmp");
    static inline const QString EnglishTailPicture = QStringLiteral("ETailnote.bmp");
    static inline const QString ChineseTailPicture = QStringLiteral("CTailnote.bmp");
    static inline const QString AlignmentPicture = QStringLiteral("Head.bmp");

    // The line the holder's name is fitted to on the English head.
    static constexpr int LineWidth = 42;

    // The program's plain-paper printer; tests may install their own.
    static frmUserPrinterOri &instance();
    static void setInstance(frmUserPrinterOri *printer);

    // Without an engine the printer drives the serial-port engine.
    explicit frmUserPrinterOri(std::unique_ptr<PrinterEngine> engine = nullptr, QObject *parent = nullptr);
    ~frmUserPrinterOri() override;

    void PrintHead(const Receipt &receipt, bool RepeatInd) override;
    void Cut(int intNoOfDocs) override;

    QString displayName() const override { return QStringLiteral("Plain-paper serial printer"); }

protected:
    void queueTestTicket() override;
    void queueAlignment(int WhichToPrint) override;
    QByteArray logLeader() const override { return {}; }
    QByteArray logEndFeed(int fileLines, int linesSinceCut) const override;
    int imagesPerPage() const override { return 6; }
    int imageNoResponseLimit() const override { return 2; }
    bool isLastPageJump(const PrintQueueEntry &entry) const override;
    void fillHeadField(PrintQueueEntry &entry, bool &notRetried) override;

private:
    // The asterisk lines of the test ticket and the alignment slip.
    static QList<QByteArray> starLines();
    // The picture in the image folder; a missing one is logged and printed
    // as nothing.
    QString picturePath(const QString &name) const;
    // One labelled line of the head, in both languages.
    void queueField(const QString &label, int key, int pad, const QByteArray &value, int fieldCode);
    // The page number line at the foot of the current page.
    void queuePageLine(int kind, int fieldCode);
    QByteArray statusLines() const;
};
