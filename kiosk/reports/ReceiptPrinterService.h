#pragma once

#include <QString>

// The receipt printer in use, as the supervisor's reports print on it: the
// serial one or the USB one by the printer choice. Tests install their own.
class ReceiptPrinterService
{
public:
    virtual ~ReceiptPrinterService() = default;

    // Whether the USB printer is the one in use.
    virtual bool usbInUse() const = 0;
    // Starts the serial printer (with its start-up print); false when it did not start.
    virtual bool initSerial() = 0;
    virtual bool Working() const = 0;
    virtual void DeviceClose() = 0;
    virtual void FlushQ() = 0;
    // Prints the text file; a line starting "!-" cuts the page. False when
    // the printer did not take it.
    virtual bool PrintLog(const QString &fileName) = 0;
    // Keeps the event loop running while the serial printer still prints the
    // released queue, at most limitMs. The USB printer does not need it.
    virtual void waitForDelivery(int limitMs) = 0;

    static ReceiptPrinterService &instance();
    // nullptr restores the program's printers.
    static void setInstance(ReceiptPrinterService *service);
};

// The program's two receipt printers behind the service.
class ReceiptPrinters : public ReceiptPrinterService
{
public:
    bool usbInUse() const override;
    bool initSerial() override;
    bool Working() const override;
    void DeviceClose() override;
    void FlushQ() override;
    bool PrintLog(const QString &fileName) override;
    void waitForDelivery(int limitMs) override;
};
