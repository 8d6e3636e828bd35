#pragma once

#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/printing/StatusReplies.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>

// The printer engine over a serial port. The status word is kept up to date by
// real-time status requests: each read of the status sends a new round of
// requests when the last one has been answered, and a round that is not
// answered within the reply limit makes the printer "not responding". A line
// that fails under it (the device gone, a read or write refused) closes the
// port: from then on the printer is "not responding" too, until the next
// start opens the port again.
class SerialPrinterEngine : public QObject, public PrinterEngine
{
    Q_OBJECT

public:
    explicit SerialPrinterEngine(int replyLimitMs = 1000, QObject *parent = nullptr);
    ~SerialPrinterEngine() override;

    int StartEngine(int portNumber, int baudRate) override;
    void StopEngine() override;
    int StrSend(const QByteArray &data) override;
    int ImgPrint(const QString &imageFile) override;
    qint32 GetLastStatus() override;

private:
    void readReplies();
    void onPortError(QSerialPort::SerialPortError error);
    void sendStatusRequests();
    int write(const QByteArray &bytes);

    QSerialPort m_port;
    int m_replyLimitMs;
    qint32 m_lastStatus = NoAnswer;
    bool m_requestPending = false;
    QElapsedTimer m_requestAge;
    StatusReplies m_replies;
};
