/*
 * Serves queue listing, queue control, printing and job tracking through libcups calls on its
 * default connection, keeping no state between calls. control, jobCount, papers, sendRaw and
 * submitDocument first look the printer up, so an empty or unknown name ends there; jobState and
 * cancelJob go straight to the server and judge its answer. Success is either a status no higher
 * than IPP_STATUS_OK_CONFLICTING or a job number other than 0. libcups keeps one last error per
 * thread, so it has to be read before another request replaces it. The job number submitDocument
 * returns is what jobState and cancelJob expect.
 */
#include "kiosk/devices/printing/CupsPrintQueue.h"

#include <QFile>

#include <cups/cups.h>

#include <memory>

namespace {

struct DestDeleter
{
    // cupsGetNamedDest allocates a single destination, so it is released as an array of one.
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

DestPtr namedDest(const QString &printer)
{
    // An empty name is stopped here, so it never becomes a lookup; callers see the same null
    // pointer as for an unknown printer.
    if (printer.isEmpty())
        return DestPtr();
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr));
}

QByteArray printerUri(const QString &printer)
{
    char uri[HTTP_MAX_URI];
    // The assembler percent-encodes the name, so a character such as a percent sign or a non-ASCII
    // letter cannot break the path. Port 0 leaves the port out of the URI.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.toUtf8().constData());
    return QByteArray(uri);
}

ipp_op_t operationFor(PrintQueue::Command command)
{
    switch (command) {
    case PrintQueue::Command::Pause: return IPP_OP_PAUSE_PRINTER;
    case PrintQueue::Command::Resume: return IPP_OP_RESUME_PRINTER;
    // Purge leaves the switch and takes the return below it, which gives the function a value on
    // every path.
    case PrintQueue::Command::Purge: break;
    }
    return IPP_OP_PURGE_JOBS;
}

} // namespace

QStringList CupsPrintQueue::printerNames()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Instances share their queue with the printer itself.
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
}

QString CupsPrintQueue::defaultPrinter()
{
    // A null name asks libcups for the default destination; without one the result is an empty
    // string.
    DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    return dest ? QString::fromUtf8(dest->name) : QString();
}

PrintQueue::Outcome CupsPrintQueue::control(const QString &printer, Command command)
{
    if (!namedDest(printer))
        return Outcome::NotOpened;
    ipp_t *request = ippNewRequest(operationFor(command));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(printer).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request itself, so only the response is deleted here, and ippDelete
    // accepts a null one. The outcome is taken from the last error, which outlives the response.
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? Outcome::Done : Outcome::Refused;
}

std::optional<int> CupsPrintQueue::jobCount(const QString &printer)
{
    if (!namedDest(printer))
        return std::nullopt;
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of all users, not just this process's own; finished jobs are left
    // out.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    // A negative count is a failed request and must stay distinct from 0, an empty queue.
    if (count < 0)
        return std::nullopt;
    // The figure is capped: 300 waiting jobs are reported as 255, so 255 means "at least 255".
    return std::min(count, MaxListedJobs);
}

bool CupsPrintQueue::papers(const QString &printer, QList<PaperInfo> *papers, QString *error)
{
    // Clearing first means a failed call leaves an empty list, not the papers of an earlier
    // printer.
    papers->clear();
    const DestPtr dest = namedDest(printer);
    if (!dest) {
        *error = QStringLiteral("Unknown printer '") + printer + QLatin1Char('\'');
        return false;
    }
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
    if (!info) {
        *error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest.get(), info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size {};
        // A skipped entry leaves a gap and does not shift the others: if index 1 fails, index 2
        // still gets number 3.
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest.get(), info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        const char *name = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest.get(), info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        // Papers are numbered by their place in the driver's list.
        papers->append({ i + 1, QString::fromUtf8(name ? name : size.media), size.width / 10, size.length / 10 });
    }
    cupsFreeDestInfo(info);
    return true;
}

PrintQueue::Outcome CupsPrintQueue::sendRaw(const QString &printer, const QByteArray &bytes, const QString &title)
{
    if (!namedDest(printer))
        return Outcome::NotOpened;
    const QByteArray name = printer.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    // The job is created empty and its document follows as separate steps; 0 means no job exists,
    // so there is nothing to cancel.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        return Outcome::Refused;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The job already exists without a document, so it is cancelled or it would stay behind in
        // the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return Outcome::Refused;
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()))
        == HTTP_STATUS_CONTINUE;
    // The document is finished also after a failed write, so that the
    // connection is left ready for the next request.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) <= IPP_STATUS_OK_CONFLICTING;
    // Both results count: a server may take all the bytes and still reject the document when it is
    // finished.
    return written && finished ? Outcome::Done : Outcome::Refused;
}

PrintQueue::Submission CupsPrintQueue::submitDocument(
    const QString &printer, const QString &file, const QString &title, const QString &media)
{
    Submission submission;
    if (!namedDest(printer)) {
        submission.refusal = QStringLiteral("unknown printer '") + printer + QLatin1Char('\'');
        return submission;
    }
    // The options a Qt print job carries to CUPS.
    cups_option_t *options = nullptr;
    // cupsAddOption returns the new number of options, which has to be passed on to the next call
    // and to cupsFreeOptions.
    int count = cupsAddOption("sides", "one-sided", 0, &options);
    if (!media.isEmpty())
        count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
    // A queue that does not accept jobs refuses it here (Create-Job).
    submission.job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
        QFile::encodeName(file).constData(), title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // The reason is filled in only for job 0, so a caller can tell the two cases apart by the job
    // number.
    if (submission.job == 0)
        submission.refusal = QString::fromUtf8(cupsLastErrorString());
    return submission;
}

std::optional<PrintQueue::JobState> CupsPrintQueue::jobState(const QString &printer, int job)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        printerUri(printer).constData());
    // The printer URI and the job number together name the job in this request.
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    std::unique_ptr<ipp_t, void (*)(ipp_t *)> response(
        cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), ippDelete);
    // A reply can arrive and still carry an error, such as an unknown job, so both the pointer and
    // the status are checked.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    ipp_attribute_t *state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (!state)
        return std::nullopt;
    switch (ipp_jstate_t(ippGetInteger(state, 0))) {
    case IPP_JSTATE_PENDING:
        return JobState::Pending;
    case IPP_JSTATE_HELD:
        return JobState::Held;
    case IPP_JSTATE_PROCESSING:
        return JobState::Processing;
    case IPP_JSTATE_STOPPED:
        return JobState::Stopped;
    case IPP_JSTATE_CANCELED:
        return JobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return JobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return JobState::Completed;
    }
    // A state value outside the listed ones is reported as unreadable, not mapped to a neighbour.
    return std::nullopt;
}

PrintQueue::Outcome CupsPrintQueue::cancelJob(const QString &printer, int job)
{
    // The final 0 cancels the job without purging its record.
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), job, 0)
            <= IPP_STATUS_OK_CONFLICTING
        ? Outcome::Done
        : Outcome::Refused;
}

QString CupsPrintQueue::serverProblem()
{
    // Any answer, even "no default printer", is a server that answers.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (response) {
        ippDelete(response);
        return QString();
    }
    return QString::fromUtf8(cupsLastErrorString());
}
