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
    // released queue, at most limitMs; true when it delivered. The USB printer
    // does not need it.
    virtual bool waitForDelivery(int limitMs) = 0;
    // Takes the print release back from a printout that was not delivered.
    virtual void withdrawPrintRelease() = 0;
    // Prints the alignment pattern (2) or a blank CAS form (1); false when
    // the printer did not take it.
    virtual bool AlignCAS(int whichToPrint) = 0;
    // Prints the text and, where the printer can, the picture; false when the
    // printer did not take them.
    virtual bool TestCASPrinter(const QString &text, const QString &picture) = 0;

    static ReceiptPrinterService &instance();
    // nullptr restores the program's printers.
    static void setInstance(ReceiptPrinterService *service);
};

class frmUserPrinter;

// The program's two receipt printers behind the service.
class ReceiptPrinters : public ReceiptPrinterService
{
public:
    // serial: another serial printer than the program's one (tests).
    explicit ReceiptPrinters(frmUserPrinter *serial = nullptr) : m_serial(serial) { }

    bool usbInUse() const override;
    bool initSerial() override;
    bool Working() const override;
    void DeviceClose() override;
    void FlushQ() override;
    bool PrintLog(const QString &fileName) override;
    bool waitForDelivery(int limitMs) override;
    void withdrawPrintRelease() override;
    bool AlignCAS(int whichToPrint) override;
    bool TestCASPrinter(const QString &text, const QString &picture) override;

private:
    frmUserPrinter &serial() const;

    frmUserPrinter *m_serial = nullptr;
};
