#pragma once

#include <QByteArray>
#include <QString>

// The printer engine that owns the serial link to the receipt printer. The
// driver starts and stops it, hands it byte strings and image files and reads
// its last status word.
class PrinterEngine
{
public:
    // Result codes of the engine; 0 is success.
    enum Result {
        Ok = 0,
        PortNotOpened = 6001,
        EngineNotStarted = 6002,
        ImageNotReadable = 6003,
        NotResponding = 6004,
        WriteFailed = 6005,
    };

    // Bits of the status word. All bits set (-1) means the printer does not
    // answer; any bit of UnrecoverableMask is an error the printer cannot get
    // over by itself.
    static constexpr quint32 PaperEnd = 0x00000001;
    static constexpr quint32 NearPaperEnd = 0x00000004;
    static constexpr quint32 Offline = 0x00000008;
    static constexpr quint32 TicketInPresenter = 0x00000020;
    static constexpr quint32 RecoverableError = 0x00000040;
    static constexpr quint32 UnrecoverableError = 0x01000000;
    static constexpr quint32 CutterError = 0x02000000;
    static constexpr quint32 CoverOpen = 0x04000000;
    static constexpr quint32 UnrecoverableMask = 0xFF000000;
    static constexpr qint32 NoAnswer = -1;

    virtual ~PrinterEngine() = default;

    virtual int StartEngine(int portNumber, int baudRate) = 0;
    virtual void StopEngine() = 0;
    virtual int StrSend(const QByteArray &data) = 0;
    virtual int ImgPrint(const QString &imageFile) = 0;
    virtual qint32 GetLastStatus() = 0;
};
