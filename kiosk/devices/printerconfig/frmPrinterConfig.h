#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QRadioButton;
struct ReceiptPrinterModel;

// The choice of the receipt printer model, kept in the INI file ([Printer]
// "Printer Type"). The window offers every model registered as offered; a
// site whose model is not offered keeps it until another is checked. Its
// Configuration button shows the chosen model's own settings. The stored
// choice takes effect at the next bring-up of the devices.
class frmPrinterConfig : public QDialog
{
    Q_OBJECT

public:
    explicit frmPrinterConfig(QWidget *parent = nullptr);

    static inline const QString SerialPrinter = QStringLiteral("Serial Printer");
    static inline const QString UsbPrinter = QStringLiteral("USB Printer");

    // Puts the model of the stored choice in use
    // (ReceiptPrinters::chooseStored).
    static void init();

    // The models' buttons, in the order the models are registered.
    QList<QRadioButton *> modelButtons;
    QRadioButton *optUSB = nullptr;
    QRadioButton *optSerial = nullptr;

    // Shows the chosen model's settings window, modal (tests watch it).
    std::function<void(const ReceiptPrinterModel &model, QWidget *parent)> showModelSettings;

    void cmdConfig_Click();
    void cmdSaveSetting_Click();
    void cmdCancel_Click();

private:
    QString choice() const;
    void storeChoice();

    // The model in use when the window opened.
    QString m_inUse;
};
