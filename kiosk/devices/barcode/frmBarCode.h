#pragma once

#include "kiosk/devices/StoredComPort.h"
#include "kiosk/devices/barcode/BarCodeParser.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

class frmBarCodeDialog;
class QWidget;

// A serial barcode reader with a software trigger: the port it is attached to
// (its only setting), the trigger commands, and each code it reads, reported
// through BarCodeReady without the line's CR LF.
class frmBarCode : public QObject
{
    Q_OBJECT

public:
    // Shared with the serial receipt printer's settings.
    static inline const QString AppName = QStringLiteral("frmZarn");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString PortKey = QStringLiteral("BarCode Port");
    static constexpr int DefaultPortIndex = 4; // COM5
    static constexpr int PortCount = StoredComPort::PortCount;

    static inline const QByteArray TriggerOnCommand = QByteArrayLiteral("\x16T\x0D");
    static inline const QByteArray TriggerOffCommand = QByteArrayLiteral("\x16U\x0D");

    // Loads the stored port, so that the settings dialog and portDevice()
    // show it before the first init.
    explicit frmBarCode(QObject *parent = nullptr);
    ~frmBarCode() override;

    void TriggerOn();
    void TriggerOff();
    bool DeviceClose();
    bool init();

    // Settings.
    int portIndex() const { return m_storedPort.index(); }
    void setPortIndex(int index) { m_storedPort.setIndex(index); }
    void LoadPortSetting(const QString &section);
    void SavePortSetting(const QString &section);
    // The device file of COM(portIndex + 1).
    QString portDevice() const;
    // The settings dialog, shown modeless.
    void showSettings(QWidget *parent = nullptr);
    frmBarCodeDialog *settingsDialog(QWidget *parent = nullptr);

    // For the owner's diagnostics and for tests.
    bool portOpen() const { return m_port.isOpen(); }
    QByteArray receiveBuffer() const { return m_parser.buffer(); }

signals:
    void BarCodeReady(const QString &BarCode);

private:
    void SerialBarCode_OnComm();
    void onPortError(QSerialPort::SerialPortError error);
    // Puts the line into the reader's settings; what a pseudo-terminal
    // standing in for the port cannot take is warned about and skipped.
    void applyLineSettings();
    bool writeCommand(const QByteArray &command);

    QSerialPort m_port;
    BarCodeParser m_parser;
    QPointer<frmBarCodeDialog> m_dialog;
    StoredComPort m_storedPort { AppName, PortKey, DefaultPortIndex, QStringLiteral("BarCode") };
};
