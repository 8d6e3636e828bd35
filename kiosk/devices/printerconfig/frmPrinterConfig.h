#pragma once

#include <QDialog>

#include <functional>

class QRadioButton;

// The choice between the serial and the USB receipt printer, kept in the INI
// file and turned into the program-wide UsbPrinterInUse flag.
class frmPrinterConfig : public QDialog
{
    Q_OBJECT

public:
    explicit frmPrinterConfig(QWidget *parent = nullptr);

    static inline const QString SerialPrinter = QStringLiteral("Serial Printer");
    static inline const QString UsbPrinter = QStringLiteral("USB Printer");

    // Reads the stored choice into UsbPrinterInUse.
    static void init();

    // The chosen printer's own settings window, shown modal by Configuration.
    // The printers set these when they are built.
    static inline std::function<void(QWidget *parent)> showSerialPrinterSettings;
    static inline std::function<void(QWidget *parent)> showUsbPrinterSettings;

    QRadioButton *optUSB = nullptr;
    QRadioButton *optSerial = nullptr;

    void cmdConfig_Click();
    void cmdSaveSetting_Click();
    void cmdCancel_Click();

private:
    QString choice() const;
    void storeChoice();
};
