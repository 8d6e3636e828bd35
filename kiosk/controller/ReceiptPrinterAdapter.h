#pragma once

#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/devices/printing/PrintRelease.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class ReceiptPrinter;
class ReceiptPrinters;

// The receipt printer in use as the engine's port: the engine's calls go to
// whichever model the printers' owner has in use, its events come to the
// engine, and the print release the engine gives is the printers'.
class ReceiptPrinterAdapter : public QObject, public ReceiptPrinterPort
{
    Q_OBJECT

public:
    explicit ReceiptPrinterAdapter(ReceiptPrinters &printers, QObject *parent = nullptr);
    ~ReceiptPrinterAdapter() override;

    void listen(ReceiptPrinterEvents *events) override;
    void useChosenPrinter() override;
    QString displayName() const override;
    bool hasPresenter() const override;
    bool staysOpen() const override;
    int pictureWidth() const override;
    bool connectsByUsb() const override;
    bool open(bool testPrint) override;
    void close() override;
    bool working() const override;
    void flush() override;
    void printReceipt(const Receipt &receipt) override;
    void pictureTaken(const QString &file) override;
    bool blnStartPrint() const override;
    void setBlnStartPrint(bool value) override;

private:
    ReceiptPrinter &inUse() const;

    ReceiptPrinters &m_printers;
    PrintRelease m_release;
    QList<QMetaObject::Connection> m_connections;
};
