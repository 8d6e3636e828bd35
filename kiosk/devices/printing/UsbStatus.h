#pragma once

#include <QString>

// The receipt printer's status monitor: initialisation, identity, status
// words and reset. Production answers from CUPS (CupsUsbStatus); tests script
// the answers.
class UsbStatus
{
public:
    // One answer of the monitor. `result` is the call's own result, `error`
    // the error word it writes; `first` and `second` carry the call's values
    // (firmware release, printer code, or the two status words); `text` a
    // firmware release the monitor has in words only.
    struct Reply
    {
        long result = 0;
        long first = 0;
        long second = 0;
        long error = 0;
        QString text;
    };

    // The firmware release `first` of a monitor that has no release number:
    // `text` says what it knows instead.
    static constexpr long ReleaseInWords = -1;

    // Result of a status read that succeeded with fresh or cached data.
    static constexpr long ReadOk = 0;
    static constexpr long ReadCached = 240;

    // Second status words the device judges.
    static constexpr long StatusNormal = 0;
    static constexpr long StatusPaperEnd = 1;
    static constexpr long StatusNearPaperEnd = 4;
    static constexpr long StatusRecoverable = 255;
    static constexpr long StatusCritical = -256;

    virtual ~UsbStatus() = default;

    // A word as the log shows it: upper-case hexadecimal of the 32-bit word,
    // at least four digits.
    static QString hexWord(long word);
    // The two status words of a read as the log shows them: "0x0012-0x0004".
    static QString statusText(long first, long second);

    // The printer (print queue) that the following calls address.
    virtual void selectPrinter(const QString &printerName) = 0;
    // Error word: 0 when the monitor is ready.
    virtual long initMonitor() = 0;
    virtual void setModel(int index, int model) = 0;
    // first: firmware release number, or ReleaseInWords.
    virtual Reply firmwareRelease(int index) = 0;
    // first: printer code.
    virtual Reply deviceInfo(int index) = 0;
    // result 0 or 240: read succeeded; first and second: the status words.
    virtual Reply readStatus(int index) = 0;
    // result 0: reset sent; any other value: no reset was done.
    virtual Reply sendReset(int index) = 0;
};
