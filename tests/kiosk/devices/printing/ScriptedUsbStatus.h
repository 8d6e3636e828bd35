#pragma once

#include "kiosk/devices/printing/UsbStatus.h"

#include <QList>
#include <QStringList>

// A status monitor that answers from a script: status reads take the next
// scripted reply, and repeat the last one when the script has run out.
class ScriptedUsbStatus : public UsbStatus
{
public:
    QList<Reply> reads;
    Reply lastRead;
    long initError = 0;
    Reply firmware { 0, 0x105, 0, 0, {} };
    Reply info { 0, 0x1A, 0, 0, {} };
    Reply reset;
    int readCount = 0;
    int resetCount = 0;
    QStringList selected;
    int model = 0;

    static Reply status(long second, long result = ReadOk, long first = 0x12)
    {
        return Reply { result, first, second, 0, {} };
    }
    static Reply failedRead(long result = 1) { return Reply { result, 0, 0, 0, {} }; }

    // Scripts the next status reads.
    void script(std::initializer_list<Reply> replies)
    {
        for (const Reply &reply : replies)
            reads.append(reply);
    }

    void selectPrinter(const QString &printerName) override { selected << printerName; }
    long initMonitor() override { return initError; }
    void setModel(int, int code) override { model = code; }
    Reply firmwareRelease(int) override { return firmware; }
    Reply deviceInfo(int) override { return info; }
    Reply readStatus(int) override
    {
        ++readCount;
        if (!reads.isEmpty())
            lastRead = reads.takeFirst();
        return lastRead;
    }
    Reply sendReset(int) override
    {
        ++resetCount;
        return reset;
    }
};
