#pragma once

#include "kiosk/devices/printing/SerialReceiptPrinter.h"

// The serial receipt printer on a roll of preprinted deposit forms: the form
// carries the labels, and the printer prints the values into its fields,
// placing each line with paper feeds; four masked cheque pictures to a page.
class frmUserPrinter : public SerialReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QByteArray CutEjectCommand { "\x0A\x0A\x0A\x1D\xF8\x1B\x69\x1D\x65\x05\x00", 11 };
    static inline const QByteArray CutPresentCommand { "\x0A\x0A\x0A\x1D\xF8\x1B\x69\x1D\x65\x03\xC8", 11 };
    static inline const QByteArray EjectCommand { "\x1D\xF8\x1D\x65\x05\x00", 6 };

    // The program-wide printer; tests may install their own.
    static frmUserPrinter &instance();
    static void setInstance(frmUserPrinter *printer);

    // Without an engine the printer drives the serial-port engine.
    explicit frmUserPrinter(std::unique_ptr<PrinterEngine> engine = nullptr, QObject *parent = nullptr);
    ~frmUserPrinter() override;

    int intCutCnt() const { return m_intCutCnt; }
    void setIntCutCnt(int value) { m_intCutCnt = value; }

    void PrintHead(const Receipt &receipt, bool RepeatInd) override;
    void Cut(int intNoOfDocs) override;

    QString displayName() const override { return QStringLiteral("Serial printer"); }

protected:
    void queueTestTicket() override;
    void queueAlignment(int WhichToPrint) override;
    QByteArray logLeader() const override;
    QByteArray logEndFeed(int fileLines, int linesSinceCut) const override;
    int imagesPerPage() const override { return 4; }
    void queueBeforePicture(int pictureOnPage) override;
    int imageNoResponseLimit() const override { return 4; }
    bool isLastPageJump(const PrintQueueEntry &entry) const override;
    void fillHeadField(PrintQueueEntry &entry, bool &notRetried) override;

private:
    // The lines of the test and alignment pattern.
    static QList<QByteArray> testPattern(const QByteArray &secondLine);
    QByteArray statusBlock() const;

    int m_intCutCnt = 0;
};
