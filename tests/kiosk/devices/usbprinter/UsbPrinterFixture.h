#pragma once

#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "tests/kiosk/devices/printing/UsbDeviceFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

inline const QString ReceiptPrinterName = QStringLiteral("Custom VKP80 (200dpi)");
inline const QString OfficePrinter = QStringLiteral("Office Laser");

// A started site with the USB printer on a fake queue and a scripted status
// monitor; every print goes to PDF files and is collected in `documents`.
class UsbPrinterFixture : public UsbDeviceFixture
{
protected:
    void SetUp() override
    {
        UsbDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        queue.printers = { OfficePrinter, ReceiptPrinterName };
        queue.defaultName = OfficePrinter;
        queue.paperLists[ReceiptPrinterName] = {
            { 10, QStringLiteral("Roll Short 80 x 100 mm"), 800, 1000 },
            { 11, QStringLiteral("Roll Paper 80 x 3276 mm"), 800, 32760 },
            { 12, QStringLiteral("Paper 80 x 120 mm"), 800, 1200 },
        };
        queue.paperLists[OfficePrinter] = { { 9, QStringLiteral("A4"), 2100, 2970 } };
        PrinterObject &printer = PrinterObject::instance();
        printer.reset();
        printer.setDeviceName(OfficePrinter);
        printer.setPdfFolder(site.path() + QStringLiteral("pdf"));
        QObject::connect(&printer, &PrinterObject::documentEnded, &receiver,
                         [this](const PrintedDocument &document) { documents.append(document); });
        device.setSpoolerWaitPause(0);
        frmUserPrinterUSB::setInstance(&device);
    }

    void TearDown() override
    {
        keepDocuments();
        frmUserPrinterUSB::setInstance(nullptr);
        PrinterObject::instance().reset();
        UsbDeviceFixture::TearDown();
    }

    // With ZARN_PRINT_KEEP=DIR, what each test printed stays in DIR for a
    // look afterwards: every page as a picture and the texts of each document.
    void keepDocuments() const
    {
        const QString folder = qEnvironmentVariable("ZARN_PRINT_KEEP");
        if (folder.isEmpty() || documents.isEmpty())
            return;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString prefix = folder + QLatin1Char('/') + QString::fromLatin1(test->test_suite_name())
            + QLatin1Char('.') + QString::fromLatin1(test->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
        QDir().mkpath(folder);
        for (qsizetype d = 0; d < documents.size(); ++d) {
            const QList<QImage> pages = documents[d].toImages();
            for (qsizetype p = 0; p < pages.size(); ++p)
                pages[p].save(prefix + QStringLiteral("-doc%1-page%2.png").arg(d).arg(p));
            QFile texts(prefix + QStringLiteral("-doc%1.txt").arg(d));
            if (texts.open(QIODevice::WriteOnly))
                texts.write(documents[d].texts().join(QLatin1Char('\n')).toUtf8());
        }
    }

    // Starts the device on a good printer with the given poll time.
    bool startDevice(int polltime = 1000)
    {
        status.script({ ScriptedUsbStatus::status(0) });
        return device.init(polltime, false);
    }

    frmUserPrinterUSB device { &queue, &status };
};
