#include "kiosk/devices/printing/CupsUsbStatus.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace {

// What a printer-state-reason means for a receipt printer. The table holds
// every reason that stops printing; the reasons it does not hold (toner-low,
// connecting-to-device and the like) do not stop a receipt printer. A reason
// counts whatever its severity suffix (-error, -warning, -report), since a
// driver may report a stopped printer with any of them.
// In the order of their weight: when several reasons are given, the
// heaviest decides (a printer stopped by its paper end reads as paper end).
enum class Effect { Normal, Warning, Failure, Jam, PaperEnd, Unread };

struct ReasonEffect
{
    const char *keyword;
    Effect effect;
};

constexpr ReasonEffect reasonEffects[] = {
    { "offline", Effect::Unread },
    { "media-empty", Effect::PaperEnd },
    { "media-needed", Effect::PaperEnd },
    { "media-jam", Effect::Jam },
    { "media-low", Effect::Warning },
    { "paused", Effect::Failure },
    { "moving-to-paused", Effect::Failure },
    { "stopping", Effect::Failure },
    { "stopped-partly", Effect::Failure },
    { "shutdown", Effect::Failure },
    { "timed-out", Effect::Failure },
    { "other", Effect::Failure },
    { "cover-open", Effect::Failure },
    { "door-open", Effect::Failure },
    { "interlock-open", Effect::Failure },
    { "input-tray-missing", Effect::Failure },
    { "output-tray-missing", Effect::Failure },
    { "output-area-full", Effect::Failure },
    { "spool-area-full", Effect::Failure },
    { "marker-supply-empty", Effect::Failure },
    { "toner-empty", Effect::Failure },
    { "marker-waste-full", Effect::Failure },
    { "fuser-over-temp", Effect::Failure },
    { "fuser-under-temp", Effect::Failure },
    { "opc-life-over", Effect::Failure },
    { "developer-empty", Effect::Failure },
    { "interpreter-resource-unavailable", Effect::Failure },
    { "deactivated", Effect::Failure },
};

Effect effectOf(const QString &reason)
{
    for (const ReasonEffect &entry : reasonEffects) {
        const QLatin1StringView keyword(entry.keyword);
        if (reason == keyword
            || (reason.startsWith(keyword) && reason.size() > keyword.size()
                && reason[keyword.size()] == QLatin1Char('-')
                && (reason.mid(keyword.size()) == QLatin1String("-error")
                    || reason.mid(keyword.size()) == QLatin1String("-warning")
                    || reason.mid(keyword.size()) == QLatin1String("-report"))))
            return entry.effect;
    }
    return Effect::Normal;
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
    bool accepting = true;
    return queueState(&state, &reasons, &accepting) ? 0 : ReadFailed;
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
    bool accepting = true;
    reply.error = queueState(&state, &reasons, &accepting) ? 0 : ReadFailed;
    reply.first = state;
    return reply;
}

UsbStatus::Reply CupsUsbStatus::readStatus(int)
{
    int state = 0;
    QStringList reasons;
    bool accepting = true;
    if (!queueState(&state, &reasons, &accepting)) {
        Reply failed;
        failed.result = ReadFailed;
        return failed;
    }
    return statusFor(state, reasons, accepting);
}

UsbStatus::Reply CupsUsbStatus::statusFor(
    int printerState, const QStringList &reasons, bool acceptingJobs)
{
    Reply reply;
    reply.first = printerState;
    reply.text = reasons.join(QLatin1Char(' '));
    // A stopped queue or one that refuses jobs prints nothing, whatever its
    // reasons say, though a paper end or a jam that stopped it is told as
    // such.
    Effect effect = Effect::Normal;
    for (const QString &reason : reasons)
        effect = std::max(effect, effectOf(reason));
    if (printerState == StoppedState || !acceptingJobs)
        effect = std::max(effect, Effect::Failure);
    switch (effect) {
    case Effect::Unread:
        reply.result = ReadFailed;
        break;
    case Effect::PaperEnd:
        reply.second = StatusPaperEnd;
        break;
    case Effect::Jam:
        reply.second = StatusRecoverable;
        break;
    case Effect::Failure:
        reply.second = StatusCritical;
        break;
    case Effect::Warning:
        reply.second = StatusNearPaperEnd;
        break;
    case Effect::Normal:
        reply.second = StatusNormal;
        break;
    }
    if (!acceptingJobs)
        reply.text = (reply.text + QStringLiteral(" not-accepting-jobs")).trimmed();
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

bool CupsUsbStatus::queueState(int *state, QStringList *reasons, bool *acceptingJobs) const
{
    static const char *const wanted[]
        = { "printer-state", "printer-state-reasons", "printer-is-accepting-jobs" };
    const auto response = askQueue(m_printer, wanted, 3);
    if (!response)
        return false;
    stateOf(response.get(), state, reasons);
    if (ipp_attribute_t *attr
        = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        *acceptingJobs = ippGetBoolean(attr, 0);
    return true;
}
