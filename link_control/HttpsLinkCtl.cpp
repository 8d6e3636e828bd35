/*
 * Runs an HTTPS link to one host over libcurl, built in one of two forms: with ZARN_LINK_CORVANE
 * it exchanges short messages, without it it downloads and uploads files. Open creates the curl
 * handle and a first request; an exchange then calls prepareRequest, which reconnects when needed
 * and sets the options anew, and runs perform with a Transfer that holds its counters. The handle,
 * header list, upload file and time-outs live in LinkState, the status and error text in the
 * object. Close releases what is held, after which the next exchange opens the link again. Results
 * are 0 on most successes, otherwise curl codes, HTTP statuses or errno values, with m_errorDesc
 * often giving the words.
 */
#include "link_control/HttpsLinkCtl.h"

#include "link_control/CertStore.h"
#include "link_control/LinkState.h"
#include "link_control/LinkUrl.h"

#include <QFileInfo>

#include <openssl/asn1.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace {
// WinINet's zero time-outs would leave a hanging host holding the kiosk's one
// thread; a zero here means these finite limits.
constexpr qint32 DefaultConnectTimeoutMs = 20000;
constexpr qint32 DefaultReceiveTimeoutMs = 30000;
// A last bound on any one exchange, however slowly the bytes trickle in.
constexpr long ExchangeLimitMs = 10 * 60 * 1000;
// An upload whose file ends before the size it had when the upload began.
constexpr qint32 UploadFileEndedEarly = EIO;
constexpr qint32 CertRemovedResult = 12345;
constexpr qsizetype ContextLabelLimit = 511;

const char *const MachineCertSubject = "MIV";

// Zero and negative values count as not set: { 0, 5000 } with the fallback 30000 gives 5000, { 0,
// 0 } gives 30000.
qint32 firstPositive(std::initializer_list<qint32> values, qint32 fallback)
{
    for (qint32 value : values) {
        if (value > 0)
            return value;
    }
    return fallback;
}

// Nulls the pointer after freeing, so it can run again at once; Close, SelectCert and DeleteCert
// all call it.
void freeSelectedCert(LinkState &s)
{
    if (s.selectedCert) {
        X509_free(s.selectedCert);
        s.selectedCert = nullptr;
    }
    s.storeOpen = false;
}

QString deleteSearchText()
{
    const QString fromEnvironment = qEnvironmentVariable("ZARN_CERT_DELETE_SUBJECT");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(MachineCertSubject) : fromEnvironment;
}

// The host is put into the URL as it stands, so characters that would end the host part, such as
// '/', '?', '#' or '@', are refused. Brackets and colons pass for the sake of IPv6 addresses like
// [::1]. An empty host is refused too.
bool isValidHost(const QString &host)
{
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u'[' || c == u']'
              || c == u':'))
            return false;
    }
    return !host.isEmpty();
}

// Gives 0 as long as no status line has arrived; readReplyStatus takes that to mean that nothing
// came back.
long responseStatus(CURL *curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// What one exchange reads into and sends from.
struct Transfer
{
    CURL *curl = nullptr;
    LinkState *state = nullptr;
    size_t replyUsed = 0;

    bool connected = false;
    bool stalled = false;
    // No real count is -1, so the first check after connecting always registers progress.
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    std::chrono::steady_clock::time_point lastProgress;

    std::FILE *download = nullptr;
    QByteArray downloadPath;
    int downloadError = 0;
    qint64 downloaded = 0;
    // Stays true after closeDownload, so it tells that the file was made, not that it is open.
    bool downloadCreated = false;

    std::FILE *upload = nullptr;
    qint64 uploadSize = 0;
    qint64 uploaded = 0;
    int uploadError = 0;

    // Runs at the first body bytes of a good reply, or after an empty one, so an error reply does
    // not overwrite an existing file. EIO stands in when errno is 0, so that a failure is not
    // stored as success.
    bool createDownload()
    {
        download = std::fopen(downloadPath.constData(), "wb");
        if (!download) {
            downloadError = errno ? errno : EIO;
            return false;
        }
        downloadCreated = true;
        return true;
    }

    void closeDownload()
    {
        if (download) {
            std::fclose(download);
            download = nullptr;
        }
    }
};

// curl calls this when the connection and the TLS handshake are done and the request is about to
// go out. Starting the clock here keeps the connecting time from counting as a stall.
int connectionReady(void *user, char *, char *, int, int)
{
    auto *transfer = static_cast<Transfer *>(user);
    transfer->connected = true;
    transfer->lastProgress = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

// Ends an exchange on which no byte has moved for the stall limit; until
// the connection stands, the connect time-out rules.
int watchStall(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *transfer = static_cast<Transfer *>(user);
    if (!transfer->connected)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    // A byte in either direction is progress, so a long upload is not cut off just because the
    // host is silent meanwhile.
    if (down != transfer->lastDown || up != transfer->lastUp) {
        transfer->lastDown = down;
        transfer->lastUp = up;
        transfer->lastProgress = now;
        return 0;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - transfer->lastProgress);
    // With a limit of 30000 ms and the last byte seen at second 10, the first check at or after
    // second 40 ends the exchange. The non-zero return makes curl abort.
    if (idle.count() >= transfer->state->stallLimitMs) {
        transfer->stalled = true;
        return 1;
    }
    return 0;
}

// Runs the prepared request with the transfer's callbacks.
CURLcode perform(Transfer &transfer)
{
    CURL *curl = transfer.curl;
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, connectionReady);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchStall);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // curl calls the progress function only when this option is off; without the line watchStall
    // would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(curl);
    // An abort by watchStall comes back from curl as a callback abort. It is reported as a
    // time-out instead, with matching words in the buffer that readReplyStatus reads.
    if (!transfer.stalled)
        return rc;
    std::snprintf(transfer.state->failureText.data(), transfer.state->failureText.size(),
                  "Operation timed out: nothing moved for %d ms", int(transfer.state->stallLimitMs));
    return CURLE_OPERATION_TIMEDOUT;
}

// The reply of a good status goes into the 3000-byte buffer; what does not
// fit is dropped, and a body with another status is not kept at all.
size_t writeReply(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (responseStatus(transfer->curl) != 200)
        return bytes;
    // With a 3000-byte buffer, 2900 bytes used and 500 arriving, 100 are copied and 400 dropped.
    // The full 500 is still returned, because curl treats a smaller number as a write error and
    // ends the transfer.
    const size_t room = transfer->state->reply.size() - transfer->replyUsed;
    const size_t taken = std::min(room, bytes);
    std::memcpy(transfer->state->reply.data() + transfer->replyUsed, data, taken);
    transfer->replyUsed += taken;
    return bytes;
}

#ifndef ZARN_LINK_CORVANE
// Returning 0 for a block that holds data ends the transfer. curl's own code would say only that
// writing failed, so the errno is kept in downloadError for DownloadFile to return.
size_t writeDownload(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (responseStatus(transfer->curl) != 200)
        return bytes;
    // Opening the file as late as this leaves an earlier download alone until a good reply
    // delivers data.
    if (!transfer->download && !transfer->createDownload())
        return 0;
    if (std::fwrite(data, 1, bytes, transfer->download) != bytes) {
        transfer->downloadError = errno ? errno : EIO;
        return 0;
    }
    transfer->downloaded += static_cast<qint64>(bytes);
    return bytes;
}

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    // Reads no further than the size announced to the host: a file that grows during the upload is
    // sent up to its size at the start.
    const qint64 remaining = transfer->uploadSize - transfer->uploaded;
    if (remaining <= 0)
        return 0;
    const size_t wanted = std::min(size * count, static_cast<size_t>(remaining));
    const size_t got = std::fread(buffer, 1, wanted, transfer->upload);
    if (got == 0) {
        // A file that shrank under us: fail instead of waiting for bytes
        // that will never come.
        transfer->uploadError = std::ferror(transfer->upload) ? (errno ? errno : EIO) : UploadFileEndedEarly;
        return CURL_READFUNC_ABORT;
    }
    transfer->uploaded += static_cast<qint64>(got);
    return got;
}
#endif
} // namespace

HttpsLinkCtl::HttpsLinkCtl() = default;

// ---- time-out properties -------------------------------------------------

qint32 HttpsLinkCtl::SendTimeout()
{
    // Reads as 0 while no request is open, which includes the time after a successful exchange;
    // the stored value is kept. The other three getters do the same.
    return linkState().requestOpen ? linkState().sendTimeout : 0;
}

void HttpsLinkCtl::setSendTimeout(qint32 value)
{
    setTimeoutValue(linkState().sendTimeout, value);
}

qint32 HttpsLinkCtl::ReceiveTimeout()
{
    return linkState().requestOpen ? linkState().receiveTimeout : 0;
}

void HttpsLinkCtl::setReceiveTimeout(qint32 value)
{
    setTimeoutValue(linkState().receiveTimeout, value);
}

qint32 HttpsLinkCtl::ConnectRetry()
{
    return linkState().requestOpen ? linkState().connectRetry : 0;
}

void HttpsLinkCtl::setConnectRetry(qint32 value)
{
    setTimeoutValue(linkState().connectRetry, value);
}

qint32 HttpsLinkCtl::ConnectTimeout()
{
    return linkState().requestOpen ? linkState().connectTimeout : 0;
}

void HttpsLinkCtl::setConnectTimeout(qint32 value)
{
    setTimeoutValue(linkState().connectTimeout, value);
}

// Without an open request the value is only stored, and applyTimeouts picks it up in the next
// prepareRequest. It must be stored before applying, because applyTimeouts reads the state and not
// the argument.
qint32 HttpsLinkCtl::setTimeoutValue(qint32 &stored, qint32 value)
{
    stored = value;
    if (linkState().requestOpen)
        applyTimeouts();
    m_errorDesc.clear();
    return 0;
}

// Turns the stored values into curl options and the stall limit. A receive time-out of 0 and a
// send time-out of 45000 become 30000 and 45000, so the limit is 45000 ms: the larger one wins for
// both directions. ConnectRetry has no part in it.
void HttpsLinkCtl::applyTimeouts()
{
    LinkState &s = linkState();
    if (!s.internet)
        return;
    const long connectMs = firstPositive({ s.connectTimeout }, DefaultConnectTimeoutMs);
#ifdef ZARN_LINK_CORVANE
    const qint32 receiveMs = firstPositive({ s.receiveTimeout, s.dataReceiveTimeout }, DefaultReceiveTimeoutMs);
    const qint32 sendMs = firstPositive({ s.sendTimeout, s.dataSendTimeout }, 0);
#else
    const qint32 receiveMs = firstPositive({ s.receiveTimeout }, DefaultReceiveTimeoutMs);
    const qint32 sendMs = firstPositive({ s.sendTimeout }, 0);
#endif
    // The connect time-out covers the TLS handshake; after it one limit
    // bounds a stall in either direction (see watchStall).
    s.stallLimitMs = std::max(receiveMs, sendMs);
    curl_easy_setopt(s.internet, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(s.internet, CURLOPT_TIMEOUT_MS, ExchangeLimitMs);
}

// ---- the link ------------------------------------------------------------

qint32 HttpsLinkCtl::Open()
{
    LinkState &s = linkState();
    s.lastResult = 0;
    m_commStatus = LinkOpening;
    m_errorDesc.clear();

    const QString host = m_hostName.isEmpty() ? QStringLiteral("NoHostNameAvailable") : m_hostName;

    if (s.internet) {
        // Open on a link that is still open: start from a clean session.
        closeRequest();
        curl_easy_cleanup(s.internet);
        s.internet = nullptr;
        s.connected = false;
    }
    s.internet = curl_easy_init();
    if (!s.internet) {
        failLink(LinkOpenFailed, QStringLiteral("Unable to open internet!"));
        s.lastResult = CURLE_FAILED_INIT;
        return s.lastResult;
    }

    if (!isValidHost(host)) {
        curl_easy_cleanup(s.internet);
        s.internet = nullptr;
        failLink(LinkOpenFailed, QStringLiteral("Unable to connect to internet"));
        s.lastResult = CURLE_URL_MALFORMAT;
        return s.lastResult;
    }
    // Only the low 16 bits of the port count: 65979 becomes 443.
    s.hostUrl = "https://" + host.toLatin1() + ':' + QByteArray::number(m_portNo & 0xFFFF);
    s.connected = true;

    if (!openRequest()) {
        closeRequest();
        curl_easy_cleanup(s.internet);
        s.internet = nullptr;
        s.connected = false;
        failLink(LinkOpenFailed, QStringLiteral("Unable to open request"));
        // openRequest leaves its curl code in lastResult; this makes sure that a failed Open does
        // not return 0.
        if (s.lastResult == 0)
            s.lastResult = CURLE_URL_MALFORMAT;
        return s.lastResult;
    }
    s.callbackRegistered = true;
    m_commStatus = LinkReady;

    // Time-outs set before Open are dropped here, so they have to be set after it. The same
    // happens when prepareRequest reconnects on its own.
    s.connectTimeout = 0;
    s.receiveTimeout = 0;
    s.sendTimeout = 0;
    s.connectRetry = 0;
#ifdef ZARN_LINK_CORVANE
    s.dataSendTimeout = 0;
#endif
    applyTimeouts();
    s.lastResult = 0;
    return 0;
}

bool HttpsLinkCtl::openRequest()
{
    LinkState &s = linkState();
    CURL *curl = s.internet;
    // Puts every option back to curl's default but keeps live connections, so the next request can
    // reuse one. All options, the certificate checks included, must therefore be set again below.
    curl_easy_reset(curl);

#ifdef ZARN_LINK_CORVANE
    s.context.label = ("Request " + m_objectUrl.toLatin1()).left(ContextLabelLimit);
    s.context.complete = false;
#endif

#ifdef ZARN_LINK_CORVANE
    constexpr LinkUrl::QueryEscapes queryEscapes = LinkUrl::QueryEscapes::Encoded;
#else
    constexpr LinkUrl::QueryEscapes queryEscapes = LinkUrl::QueryEscapes::Kept;
#endif
    const QByteArray url = s.hostUrl + LinkUrl::encodeObjectPath(m_objectUrl.toLatin1(), queryEscapes);
    const QByteArray caBundle = CertStore::caBundlePath().toLocal8Bit();

    CURLcode rc = curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps the first failure: the later options are still set, but their results no longer change
    // rc.
    auto set = [&rc](CURLcode result) {
        if (rc == CURLE_OK)
            rc = result;
    };
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, "MIV KIOSK"));
    set(curl_easy_setopt(curl, CURLOPT_PROXY, ""));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    // TLS 1.2 at the least, whatever the machine's OpenSSL would accept.
    set(curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)));
    // curl copies the strings it is given but writes into this buffer directly, so it has to live
    // as long as the handle uses it. It is cleared so that old words are not taken for the cause
    // of a new failure.
    s.failureText.fill(0);
    set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, s.failureText.data()));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.constData()));
    set(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
    // Looked up for each request, so a certificate installed meanwhile is used without a restart.
    // With either file absent the request goes out without a client certificate.
    if (CertStore::hasMachineCertificate()) {
        const QByteArray certPath = CertStore::machineCertPath().toLocal8Bit();
        const QByteArray keyPath = CertStore::machineKeyPath().toLocal8Bit();
        set(curl_easy_setopt(curl, CURLOPT_SSLCERT, certPath.constData()));
        set(curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM"));
        set(curl_easy_setopt(curl, CURLOPT_SSLKEY, keyPath.constData()));
        set(curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM"));
    }
    if (!m_username.isEmpty())
        set(curl_easy_setopt(curl, CURLOPT_USERNAME, m_username.toLatin1().constData()));
    if (!m_password.isEmpty())
        set(curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.toLatin1().constData()));

    // curl does not copy the header list, so it stays in the state until the next request or
    // closeRequest. The old one can go here because curl_easy_reset has already made the handle
    // forget it.
    if (s.headers)
        curl_slist_free_all(s.headers);
    s.headers = curl_slist_append(nullptr, "Content-Type: multipart/form-data");
    // No "Expect: 100-continue" round trip before an upload's body.
    s.headers = curl_slist_append(s.headers, "Expect:");
    set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, s.headers));

    if (rc != CURLE_OK || !s.headers) {
        s.lastResult = rc != CURLE_OK ? rc : CURLE_OUT_OF_MEMORY;
        return false;
    }
    s.requestOpen = true;
    return true;
}

// Ends the request but keeps the handle, and with it a connection that can be reused. The header
// option is cleared because the list it points to has just been freed.
void HttpsLinkCtl::closeRequest()
{
    LinkState &s = linkState();
    s.requestOpen = false;
    if (s.headers) {
        curl_slist_free_all(s.headers);
        s.headers = nullptr;
    }
    if (s.internet)
        curl_easy_setopt(s.internet, CURLOPT_HTTPHEADER, nullptr);
}

// Gives each exchange a newly built request, so changes to the URL, user name or password since
// the last one take effect. On false, lastResult holds the reason and the caller returns it.
bool HttpsLinkCtl::prepareRequest()
{
    LinkState &s = linkState();
    if (!s.internet || !s.connected) {
        const qint32 result = Reconnect();
        if (result != 0) {
            s.lastResult = result;
            return false;
        }
    }
    closeRequest();
    if (!openRequest()) {
        closeRequest();
        curl_easy_cleanup(s.internet);
        s.internet = nullptr;
        s.connected = false;
        failLink(LinkOpenFailed, QStringLiteral("Unable to open request"));
        return false;
    }
    // The reset in openRequest also wiped the time-outs from the handle, so they have to be set
    // again.
    applyTimeouts();
    return true;
}

// An empty method means GET. A GET or HEAD without a body takes curl's own path; anything else is
// set up as a POST of the given size and then renamed, so "put" goes out as PUT with a body. curl
// keeps only the pointer to bytes, so they must stay valid until perform returns. With fromReader
// the body comes from the read callback instead.
void HttpsLinkCtl::setRequestBody(qint64 size, const char *bytes, bool fromReader)
{
    CURL *curl = linkState().internet;
    const QByteArray method = m_method.isEmpty() ? QByteArray("GET") : m_method.toUpper().toLatin1();
    if (size == 0 && !fromReader && (method == "GET" || method == "HEAD")) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (method == "HEAD")
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    if (!fromReader)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bytes);
    if (method != "POST")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
}

// Goes after Close, not before it, because Close overwrites both fields with its own status and
// text.
void HttpsLinkCtl::failLink(qint32 commStatus, const QString &text)
{
    m_commStatus = commStatus;
    m_errorDesc = text;
}

// The reply of SendMessage and UploadFile: a good status keeps the reply
// text; a bad status or a broken reply closes the whole link so that the
// next exchange starts on a fresh connection.
qint32 HttpsLinkCtl::readReplyStatus(CURLcode transferResult, long status, Separator separator)
{
    LinkState &s = linkState();
    if (status == 0) {
        // Nothing came back: the request itself could not be sent.
        s.lastResult = transferResult != CURLE_OK ? transferResult : CURLE_GOT_NOTHING;
        // A transfer error with no status leaves the link and its status as they are and only
        // tells the words. A transfer that curl calls complete but that brought no status closes
        // the link.
        if (transferResult == CURLE_OK) {
            Close();
            failLink(LinkRequestFailed, QStringLiteral("Unable to get request status"));
        } else {
            // The code alone does not tell a refused certificate from a
            // host that is down; the client logs these words.
            m_errorDesc = s.failureText[0] != '\0' ? QString::fromUtf8(s.failureText.data())
                                                   : QString::fromUtf8(curl_easy_strerror(transferResult));
        }
        return s.lastResult;
    }
    // Tested before the transfer result, so a 500 whose body broke off is reported as 500 and not
    // as a broken reply.
    if (status != 200) {
        s.clearReply();
        Close();
        // The caller chooses the form: DownloadFile gets "HTTP Status Error: 404", SendMessage and
        // UploadFile get "HTTP Status Error404".
        const QString prefix = separator == Separator::ColonBlank ? QStringLiteral("HTTP Status Error: ")
                                                                   : QStringLiteral("HTTP Status Error");
        failLink(LinkRequestFailed, prefix + QString::number(status));
        s.lastResult = static_cast<qint32>(status);
        return s.lastResult;
    }
    // A 200 whose body broke off: the part already in the buffer is thrown away, so half a reply
    // is not taken for a whole one.
    if (transferResult != CURLE_OK) {
        s.clearReply();
        Close();
        failLink(LinkRequestFailed, QStringLiteral("Unable to get response"));
        s.lastResult = transferResult;
        return s.lastResult;
    }
    s.context.lastStatus = 100;
    closeRequest();
    m_commStatus = LinkReady;
    s.lastResult = 0;
    return 0;
}

#ifdef ZARN_LINK_CORVANE
QString HttpsLinkCtl::RecData() const
{
    return linkState().replyText();
}

qint32 HttpsLinkCtl::SendMessage(const QString &text, qint32 length)
{
    LinkState &s = linkState();
    s.lastResult = 0;
    m_errorDesc.clear();
    s.clearReply();

    // The body is always exactly this long. "ABC" with length 5 is sent as ABC and two zero bytes,
    // with length 2 as AB; a negative length gives an empty body and one above ReplySize is cut to
    // it.
    const qsizetype bodyLength = std::clamp<qsizetype>(length, 0, LinkState::ReplySize);
    m_requestBody = text.toLatin1().left(bodyLength);
    if (m_requestBody.size() < bodyLength)
        m_requestBody.append(bodyLength - m_requestBody.size(), '\0');

    if (!prepareRequest())
        return s.lastResult;

    Transfer transfer;
    transfer.curl = s.internet;
    transfer.state = &s;
    // Has to follow prepareRequest, whose reset would wipe these options again. The body sits in a
    // member, so it outlives the transfer that reads it.
    setRequestBody(m_requestBody.size(), m_requestBody.constData(), false);
    curl_easy_setopt(s.internet, CURLOPT_WRITEFUNCTION, writeReply);
    curl_easy_setopt(s.internet, CURLOPT_WRITEDATA, &transfer);

    s.context.lastStatus = 31;
    const CURLcode rc = perform(transfer);
    return readReplyStatus(rc, responseStatus(s.internet), Separator::None);
}
#else
QString HttpsLinkCtl::UploadAck() const
{
    return linkState().replyText();
}

qint32 HttpsLinkCtl::DownloadFile()
{
    LinkState &s = linkState();
    s.lastResult = 0;
    m_errorDesc.clear();
    if (!prepareRequest())
        return s.lastResult;

    Transfer transfer;
    transfer.curl = s.internet;
    transfer.state = &s;
    transfer.downloadPath = QFile::encodeName(m_filename);
    setRequestBody(0, nullptr, false);
    curl_easy_setopt(s.internet, CURLOPT_WRITEFUNCTION, writeDownload);
    curl_easy_setopt(s.internet, CURLOPT_WRITEDATA, &transfer);

    const CURLcode rc = perform(transfer);
    const long status = responseStatus(s.internet);
    // writeDownload ignores the body of such a reply, so the target file has not been touched.
    if (status != 200) {
        transfer.closeDownload();
        return readReplyStatus(rc, status, Separator::ColonBlank);
    }
    // A good reply with an empty body does not reach writeDownload, so the empty file is made here
    // and reported as 0 bytes downloaded.
    if (!transfer.downloadCreated && transfer.downloadError == 0 && !transfer.createDownload()) {
        s.lastResult = transfer.downloadError;
        return s.lastResult;
    }
    if (!transfer.downloadCreated) {
        // The file could not be created: nothing else changes.
        s.lastResult = transfer.downloadError;
        return s.lastResult;
    }
    transfer.closeDownload();
    // Writing errors come before curl's code, which would hide a full disk behind a general write
    // failure.
    if (rc != CURLE_OK || transfer.downloadError != 0) {
        // What arrived stays in the file.
        s.lastResult = transfer.downloadError != 0 ? transfer.downloadError : rc;
        return s.lastResult;
    }
    m_errorDesc = QString::number(transfer.downloaded) + QStringLiteral(" bytes successfully downloaded.");
    closeRequest();
    m_commStatus = LinkReady;
    s.lastResult = 0;
    return 0;
}

qint32 HttpsLinkCtl::UploadFile()
{
    LinkState &s = linkState();
    s.lastResult = 0;
    s.clearReply();
    if (!prepareRequest())
        return s.lastResult;

    // Held in the state so that Close can release it too.
    s.uploadFile = std::fopen(QFile::encodeName(m_filename).constData(), "rb");
    if (!s.uploadFile) {
        s.lastResult = errno ? errno : ENOENT;
        return s.lastResult;
    }
    Transfer transfer;
    transfer.curl = s.internet;
    transfer.state = &s;
    transfer.upload = s.uploadFile;
    // Fixed before the transfer: this is the length announced to the host, and readUpload counts
    // against it.
    transfer.uploadSize = QFileInfo(m_filename).size();

    setRequestBody(transfer.uploadSize, nullptr, true);
    curl_easy_setopt(s.internet, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(s.internet, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(s.internet, CURLOPT_WRITEFUNCTION, writeReply);
    curl_easy_setopt(s.internet, CURLOPT_WRITEDATA, &transfer);

    const CURLcode rc = perform(transfer);
    // Closed and nulled before readReplyStatus, which may call Close; a pointer left here would be
    // closed twice.
    std::fclose(s.uploadFile);
    s.uploadFile = nullptr;
    // A local read error is returned as its errno before the host's answer is looked at, since the
    // host got only part of the file.
    if (transfer.uploadError != 0) {
        s.clearReply();
        s.lastResult = transfer.uploadError;
        return s.lastResult;
    }
    return readReplyStatus(rc, responseStatus(s.internet), Separator::None);
}
#endif

// Works in any state, also when nothing is open, because each resource is tested first.
// closeRequest has to come before the cleanup, since it still sets an option on the handle. The
// stored time-outs stay until the next Open.
void HttpsLinkCtl::Close()
{
    LinkState &s = linkState();
    s.callbackRegistered = false;
    freeSelectedCert(s);
    closeRequest();
    if (s.internet) {
        curl_easy_cleanup(s.internet);
        s.internet = nullptr;
    }
    s.connected = false;
    if (s.uploadFile) {
        std::fclose(s.uploadFile);
        s.uploadFile = nullptr;
    }
    m_errorDesc = QStringLiteral("Connection Closed Successfully!");
    m_commStatus = LinkClosed;
}

qint32 HttpsLinkCtl::Reconnect()
{
    Close();
    linkState().lastResult = Open();
    return linkState().lastResult;
}

// ---- certificates --------------------------------------------------------

qint32 HttpsLinkCtl::SelectCert()
{
    LinkState &s = linkState();
    m_errorDesc.clear();
    // The earlier choice goes first, so a failed search leaves no old certificate for CertWarning
    // to judge.
    freeSelectedCert(s);

    if (!CertStore::folderExists()) {
        m_errorDesc = QStringLiteral("Unable to open certificate store!");
        s.lastResult = ENOENT;
        return s.lastResult;
    }
    s.storeOpen = true;
    int error = 0;
    s.selectedCert = CertStore::findMachineCertificate(QString::fromLatin1(MachineCertSubject), &error);
    if (!s.selectedCert) {
        m_errorDesc = QStringLiteral("No MIV Certificate Installed!");
        s.lastResult = error;
        return s.lastResult;
    }
    // EBADF means that no request is open, ENOENT that the key file is missing. The certificate
    // found stays selected in both cases, so CertWarning can still judge it.
    if (!s.requestOpen || !QFileInfo::exists(CertStore::machineKeyPath())) {
        m_errorDesc = QStringLiteral("Unable to select MIV Certificate!");
        s.lastResult = s.requestOpen ? ENOENT : EBADF;
        return s.lastResult;
    }
    const QByteArray certPath = CertStore::machineCertPath().toLocal8Bit();
    const QByteArray keyPath = CertStore::machineKeyPath().toLocal8Bit();
    curl_easy_setopt(s.internet, CURLOPT_SSLCERT, certPath.constData());
    curl_easy_setopt(s.internet, CURLOPT_SSLKEY, keyPath.constData());
    s.lastResult = 0;
    return 0;
}

// Judges the certificate chosen by SelectCert and is false when there is none. A null start time
// means now. With 5 days and 3600 seconds left, remaining is 435600, below the 604800 of a 7-day
// interval, so it warns; an expired certificate has nothing remaining and gives false.
bool HttpsLinkCtl::CertWarning()
{
    LinkState &s = linkState();
    if (!s.selectedCert)
        return false;
    int days = 0;
    int seconds = 0;
    if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(s.selectedCert)) != 1)
        return false;
    const qint64 remaining = qint64(days) * 86400 + seconds;
    return remaining > 0 && remaining < qint64(m_certWarnInterval) * 86400;
}

qint32 HttpsLinkCtl::DeleteCert()
{
    LinkState &s = linkState();
    // The copy in memory goes before the file is changed, so CertWarning does not go on judging a
    // removed certificate.
    freeSelectedCert(s);
    int error = 0;
    switch (CertStore::removeMachineCertificate(deleteSearchText(), &error)) {
    case CertStore::Removed:
        m_errorDesc = QStringLiteral("Certificate Store Remove Successfully!");
        // Success returns this number and not 0, so callers cannot test for zero as they do with
        // the other methods.
        s.lastResult = CertRemovedResult;
        return s.lastResult;
    case CertStore::StoreNotOpened:
        m_errorDesc = QStringLiteral("Failed to Open Certificate Store!");
        break;
    case CertStore::NotFound:
        m_errorDesc = QStringLiteral("Certificate Not Found!");
        break;
    case CertStore::NotWritten:
        m_errorDesc = QStringLiteral("Failed to Delete Certificate From Store!");
        break;
    }
    // A missing folder and a missing certificate both give ENOENT; only the text tells them apart.
    s.lastResult = error;
    return s.lastResult;
}
