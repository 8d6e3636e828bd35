#pragma once

#include "kiosk/devices/printing/UsbStatus.h"

#include <QStringList>

typedef struct _ipp_s ipp_t;

// The status monitor answered from the CUPS queue of the printer: the
// queue's printer-state, printer-state-reasons and printer-is-accepting-jobs
// become the status words the device judges (media-empty: paper end,
// media-low: near paper end, media-jam: a recoverable error, offline: a
// failed read; a stopped or paused queue, one that refuses jobs, and every
// reason that stops printing: a critical error; the table of the reasons is
// in CupsUsbStatus.cpp). The status read's text holds the reasons. The
// firmware release is what
// the queue reports of it, usually nothing; CUPS has no way to reset a USB
// printer, so a reset is never done.
class CupsUsbStatus : public UsbStatus
{
public:
    void selectPrinter(const QString &printerName) override { m_printer = printerName; }
    long initMonitor() override;
    void setModel(int, int) override { }
    Reply firmwareRelease(int index) override;
    Reply deviceInfo(int index) override;
    Reply readStatus(int index) override;
    Reply sendReset(int index) override;

    // The status words for a queue's state, reasons and acceptance of jobs;
    // exposed for tests.
    static Reply statusFor(int printerState, const QStringList &reasons, bool acceptingJobs = true);
    // printer-state of a stopped queue (a disabled one included).
    static constexpr int StoppedState = 5;
    // What the queue's answer (an IPP response from CUPS) says of the
    // printer's state and its reasons, and of its firmware, in words (empty
    // when it says nothing).
    static void stateOf(ipp_t *response, int *state, QStringList *reasons);
    static QString firmwareOf(ipp_t *response);

    // Result of a read that did not reach the printer.
    static constexpr long ReadFailed = 1;
    // Result of a reset, which CUPS cannot do.
    static constexpr long ResetNotPossible = 1;
    // The firmware text when the queue reports no firmware.
    static inline const QString FirmwareNotReported = QStringLiteral("not reported by CUPS");

private:
    // printer-state and printer-state-reasons of the queue; false when the
    // queue cannot be asked.
    bool queueState(int *state, QStringList *reasons, bool *acceptingJobs) const;

    QString m_printer;
};
