/*
 * Answers the printer status questions from the state of a CUPS queue instead of from the USB
 * device itself. Each reading goes through queueState, which asks the local CUPS server for the
 * printer's state and state reasons, and statusFor turns these into one status word. A queue that
 * cannot be asked and a printer reported offline both come back as ReadFailed.
 */
#include "kiosk/devices/usbprinter/CupsUsbStatus.h"

#include <cups/cups.h>

namespace {

bool hasReason(const QStringList &reasons, const char *keyword)
{
    // Reasons carry a severity suffix: media-empty-error, media-low-warning...
    const QString word = QString::fromLatin1(keyword);
    // The hyphen keeps the match to whole keywords: media-low matches media-low-warning but not
    // media-lower.
    for (const QString &reason : reasons) {
        if (reason == word || reason.startsWith(word + QLatin1Char('-')))
            return true;
    }
    return false;
}

} // namespace

long CupsUsbStatus::initMonitor()
{
    int state = 0;
    QStringList reasons;
    return queueState(&state, &reasons) ? 0 : ReadFailed;
}

UsbStatus::Reply CupsUsbStatus::firmwareRelease(int)
{
    // CUPS does not report the firmware; the release is logged as 1.00.
    Reply reply;
    reply.first = 0x100;
    reply.error = initMonitor();
    return reply;
}

// The outcome goes into error and leaves result at its default: frmUserPrinterUSB::init tests
// error.
UsbStatus::Reply CupsUsbStatus::deviceInfo(int)
{
    Reply reply;
    int state = 0;
    QStringList reasons;
    reply.error = queueState(&state, &reasons) ? 0 : ReadFailed;
    reply.first = state;
    return reply;
}

UsbStatus::Reply CupsUsbStatus::readStatus(int)
{
    int state = 0;
    QStringList reasons;
    if (!queueState(&state, &reasons)) {
        Reply failed;
        failed.result = ReadFailed;
        return failed;
    }
    return statusFor(state, reasons);
}

// The first match wins, so missing paper outranks a jam and a jam outranks low paper:
// media-low-warning with media-empty-error gives StatusPaperEnd. The printer state is only passed
// on in first and does not choose the word.
UsbStatus::Reply CupsUsbStatus::statusFor(int printerState, const QStringList &reasons)
{
    Reply reply;
    reply.first = printerState;
    if (hasReason(reasons, "offline") || hasReason(reasons, "offline-report")) {
        reply.result = ReadFailed;
        return reply;
    }
    if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed"))
        reply.second = StatusPaperEnd;
    else if (hasReason(reasons, "media-jam"))
        reply.second = StatusRecoverable;
    else if (hasReason(reasons, "media-low"))
        reply.second = StatusNearPaperEnd;
    else
        reply.second = StatusNormal;
    return reply;
}

UsbStatus::Reply CupsUsbStatus::sendReset(int)
{
    // The CUPS USB backend opens the device afresh for every job, so there is
    // nothing to reset here: the re-check that follows decides.
    return Reply {};
}

bool CupsUsbStatus::queueState(int *state, QStringList *reasons) const
{
    if (m_printer.isEmpty())
        return false;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     m_printer.toUtf8().constData());
    static const char *const wanted[] = { "printer-state", "printer-state-reasons" };
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    // cupsDoRequest frees the request, so only the response is left to delete; ippDelete accepts a
    // null one.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const bool ok = response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    if (ok) {
        if (ipp_attribute_t *attr = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            *state = ippGetInteger(attr, 0);
        if (ipp_attribute_t *attr = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(attr); ++i)
                reasons->append(QString::fromUtf8(ippGetString(attr, i, nullptr)));
        }
    }
    ippDelete(response);
    return ok;
}
