#pragma once

#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/Receipt.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/printing/UsbDeviceFixture.h"

inline const QString NotchQueue = QStringLiteral("Zarn_Notch");
inline const QString OtherQueue = QStringLiteral("Office_Laser");

// A started site with the notch printer on a fake queue and a scripted status
// monitor, its settings naming the fake queue; every print goes to PDF files
// and is collected in `documents`, every event in `events`.
class NotchPrinterFixture : public UsbDeviceFixture
{
protected:
    void SetUp() override
    {
        UsbDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        queue.printers = { OtherQueue, NotchQueue };
        RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                      frmUserPrinterUSB_NOTCH::PrinterNameKey, NotchQueue);
        device.printer().device().setPdfFolder(site.path() + QStringLiteral("pdf"));
        device.setStatusWait(0);
        device.setSpoolerWaitPause(0);
        QObject::connect(&device.printer().device(), &PrinterObject::documentEnded, &receiver,
                         [this](const PrintedDocument &document) { documents.append(document); });
        const auto record = [this](const char *name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::Failure, &receiver, record("Failure"));
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::NearPaperEnd, &receiver, record("NearPaperEnd"));
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::PaperEnd, &receiver, record("PaperEnd"));
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::ReceiptDelivered, &receiver, record("ReceiptDelivered"));
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::RecoverableJamEvent, &receiver,
                         record("RecoverableJamEvent"));
    }

    void clearRecords()
    {
        events.clear();
        logLines.clear();
        documents.clear();
    }

    // Starts the device on a printer whose first status word is the given one.
    bool startDevice(long statusWord = 0, int polltime = 1000)
    {
        status.script({ ScriptedUsbStatus::status(statusWord) });
        return device.init(polltime, false);
    }

    // The receipt of an accepted deposit of that many cheques, its head
    // recorded now; without pictures.
    Receipt depositReceipt(int cheques) const
    {
        Receipt receipt;
        receipt.head.account = QStringLiteral("123-456789-0");
        receipt.head.acctName = QStringLiteral("SAVINGS ACCOUNT");
        receipt.head.bankRef = QStringLiteral("MIV001");
        receipt.head.recorded = clock.now();
        receipt.customerRef = QStringLiteral("0812345678");
        receipt.chequeCount = cheques;
        receipt.totalCents = 1234550;
        receipt.status = QStringLiteral("Accepted");
        return receipt;
    }

    // A position of a print-out in millimetres.
    static double mm(const PrintedDocument &document, int dots) { return dots * 25.4 / document.dotsPerInch; }

    frmUserPrinterUSB_NOTCH device { &queue, &status };
    QStringList events;
};
