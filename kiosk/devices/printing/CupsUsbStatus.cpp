#include "kiosk/devices/printing/CupsUsbStatus.h"

#include <cups/cups.h>

#include <memory>

namespace {

bool hasReason(const QStringList &reasons, const char *keyword)
{
    // Reasons carry a severity suffix: media-empty-error, media-low-warning...
    const QString word = QString::fromLatin1(keyword);
    for (const QString &reason : reasons) {
        if (reason == word || reason.startsWith(word + QLatin1Char('-')))
            return true;
    }
    return false;
}

// The queue's answer to a request for these attributes, or nullptr when the
// queue cannot be asked.
std::unique_ptr<ipp_t, void (*)(ipp_t *)> askQueue(const QString &printer, const char *const *attributes,
                                                    int count)
{
    std::unique_ptr<ipp_t, void (*)(ipp_t *)> none(nullptr, ippDelete);
    if (printer.isEmpty())
        return none;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count, nullptr, attributes);
    std::unique_ptr<ipp_t, void (*)(ipp_t *)> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), ippDelete);
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return none;
    return response;
}

// The texts of an attribute, joined by blanks; empty when it is missing.
QString attributeText(ipp_t *response, const char *name)
{
    QStringList texts;
    if (ipp_attribute_t *attr = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
            if (const char *text = ippGetString(attr, i, nullptr))
                texts << QString::fromUtf8(text);
        }
    }
    return texts.join(QLatin1Char(' ')).trimmed();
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
    // Only a printer that reports its firmware to CUPS (an IPP printer) has
    // these attributes; a USB receipt printer's queue has none of them.
    static const char *const wanted[] = { "printer-firmware-name", "printer-firmware-string-version" };
    Reply reply;
    reply.first = ReleaseInWords;
    const auto response = askQueue(m_printer, wanted, 2);
    if (!response) {
        reply.error = ReadFailed;
        return reply;
    }
    const QString release = firmwareOf(response.get());
    reply.text = release.isEmpty() ? FirmwareNotReported : release;
    return reply;
}

QString CupsUsbStatus::firmwareOf(ipp_t *response)
{
    return (attributeText(response, "printer-firmware-name") + QLatin1Char(' ')
            + attributeText(response, "printer-firmware-string-version"))
        .trimmed();
}

void CupsUsbStatus::stateOf(ipp_t *response, int *state, QStringList *reasons)
{
    if (ipp_attribute_t *attr = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        *state = ippGetInteger(attr, 0);
    if (ipp_attribute_t *attr = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
            if (const char *reason = ippGetString(attr, i, nullptr))
                reasons->append(QString::fromUtf8(reason));
        }
    }
}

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
    // CUPS cannot reset the device (its USB backend opens it afresh for each
    // job): the reset is reported as not done, so the caller gives the
    // printer up instead of waiting for a recovery nobody started.
    Reply reply;
    reply.result = ResetNotPossible;
    return reply;
}

bool CupsUsbStatus::queueState(int *state, QStringList *reasons) const
{
    static const char *const wanted[] = { "printer-state", "printer-state-reasons" };
    const auto response = askQueue(m_printer, wanted, 2);
    if (!response)
        return false;
    stateOf(response.get(), state, reasons);
    return true;
}
