#pragma once

#include "kiosk/devices/printing/UsbReceiptHead.h"
#include "kiosk/devices/printing/UsbReceiptLabels.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>

class PrinterObject;

// The lines and pictures of a USB receipt page: the head, the cheque
// pictures and the page tail. Labels are
// padded to 17 characters so that every value starts in character 18.
class UsbReceiptLayout
{
public:
    static constexpr int LabelWidth = 17;
    static constexpr int PictureWidth = 600;
    static constexpr int PictureHeight = 300;
    static constexpr int PicturesPerPage = 6;

    explicit UsbReceiptLayout(PrinterObject &printer, UsbReceiptLabels labels = UsbReceiptLabels::english())
        : m_printer(printer), m_labels(std::move(labels))
    {
    }

    // The text lines of the head, after its picture.
    static QStringList headLines(const UsbReceiptHead &head, const QString &holderName, const QString &reason1,
                                 const UsbReceiptLabels &labels = UsbReceiptLabels::english());
    static QStringList holderNameLines(const QString &holderName,
                                       const UsbReceiptLabels &labels = UsbReceiptLabels::english());
    // The unlabelled second line under the account number.
    static QString secondLine(const QString &acctName);
    // The "Deposit Status:" value: the status, each reason indented under
    // the value column, and an empty line.
    static QString statusBlock(const QString &status, const QStringList &reasons);

    // Begins a page: the head picture and the head lines. Throws ZarnError
    // when the head picture cannot be loaded.
    void printHead(const QString &headPicture, const UsbReceiptHead &head, const QString &holderName,
                   const QString &reason1);
    void printLines(const QStringList &lines);
    // One cheque picture at the left edge under the last one.
    void printPicture(const QImage &picture);
    // Ends a page: the page line, and on the last page the tail note picture.
    void printPageTail(int pageNo, int pageCount, const QString &tailNotePicture);
    // The page line alone, ending at the right edge.
    void printPageLine(int pageNo, int pageCount);

    static QImage loadPicture(const QString &fileName);

private:
    void setReceiptFont();

    PrinterObject &m_printer;
    UsbReceiptLabels m_labels;
};
