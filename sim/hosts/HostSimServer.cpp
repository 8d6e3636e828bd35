/*
 * Runs an HTTPS server on loopback and turns the steps from reply() into HTTP answers, with their
 * delays and faults. start() checks the certificate files, sets up TLS and the handlers, binds the
 * port and hands the accept loop to a thread of its own. Each request becomes a HostRequest, goes
 * through reply(), waits if the step says so and is then answered in full or broken off. The
 * mutex, the condition variable and the stopping flag let stop() end those waits early. A stopped
 * server can be started again.
 */
#include "sim/hosts/HostSimServer.h"

#include "tools/certs/TestCertificates.h"

#include <httplib.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {
// A hanging host answers at the latest after this, or when it stops.
constexpr int HangLimitMs = 120000;
}

struct HostSimServer::Private
{
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    quint16 port = 0;
    int highestTlsVersion = 0;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    // Waits for the time unless the simulator stops first; true when the
    // whole time passed.
    bool pause(int ms)
    {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value, true once stopping is set, so the negation
        // reports an undisturbed wait.
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
};

HostSimServer::HostSimServer() : d(std::make_unique<Private>()) { }

HostSimServer::~HostSimServer()
{
    // A derived class has to call stop() in its own destructor as well: by now its part is gone,
    // and a request still running could no longer call its reply(). After that earlier call this
    // one does nothing.
    stop();
}

bool HostSimServer::isRunning() const
{
    return d->server != nullptr;
}

quint16 HostSimServer::port() const
{
    return d->port;
}

void HostSimServer::setHighestTlsVersion(int version)
{
    // Read only by start(), so a change does not affect a server that is already running.
    d->highestTlsVersion = version;
}

bool HostSimServer::start(const QString &certFolder, quint16 port, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (d->server)
        return fail(QStringLiteral("already running"));
    const QString certPath = TestCertificates::hostCertPath(certFolder);
    const QString keyPath = TestCertificates::hostKeyPath(certFolder);
    const QString clientCaPath = TestCertificates::clientCaPath(certFolder);
    // Checked one by one so that the error names the missing file; is_valid() below only tells
    // that loading failed.
    for (const QString &path : { certPath, keyPath, clientCaPath }) {
        if (!QFileInfo::exists(path))
            return fail(QStringLiteral("missing ") + path);
    }
    // A client that goes away while we answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    auto server = std::make_unique<httplib::SSLServer>(certPath.toLocal8Bit().constData(),
                                                       keyPath.toLocal8Bit().constData(),
                                                       clientCaPath.toLocal8Bit().constData());
    if (!server->is_valid())
        return fail(QStringLiteral("cannot load the host certificate from ") + certFolder);
    // Without a session id context OpenSSL refuses to resume a session of a
    // server that checks client certificates, and the link reconnects with
    // its cached session after every broken exchange.
    static const unsigned char sessionContext[] = "zarn-host-sim";
    SSL_CTX_set_session_id_context(server->ssl_context(), sessionContext, sizeof sessionContext - 1);
    if (d->highestTlsVersion != 0) {
        // OpenSSL speaks versions before TLS 1.2 only at security level 0.
        SSL_CTX_set_security_level(server->ssl_context(), 0);
        // 0 means the lowest version the library supports, so that a maximum below the usual
        // minimum still leaves a usable range.
        SSL_CTX_set_min_proto_version(server->ssl_context(), 0);
        SSL_CTX_set_max_proto_version(server->ssl_context(), d->highestTlsVersion);
    }

    // The links announce "multipart/form-data" without a boundary; the
    // hosts read such a body as it is.
    server->set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        auto &editable = const_cast<httplib::Request &>(request);
        auto type = editable.headers.find("Content-Type");
        if (type != editable.headers.end() && type->second.find("boundary=") == std::string::npos)
            type->second = "application/octet-stream";
        // Unhandled passes the request on to the handlers registered below.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        HostRequest seen;
        seen.method = QByteArray::fromStdString(request.method);
        const QByteArray target = QByteArray::fromStdString(request.target);
        // Only the first "?" separates path and query; later ones stay in the query.
        // "/a?b?filename=c" gives the path "/a" and the query "b?filename=c", whose "b?"
        // queryItems() drops.
        const qsizetype question = target.indexOf('?');
        seen.path = question < 0 ? target : target.left(question);
        seen.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        seen.body = QByteArray::fromStdString(request.body);

        const HostReplyStep step = reply(seen);
        // The larger value counts for a hang: a delay of 500 still waits 120000 ms, one of 180000
        // waits 180000 ms. After that the text goes out like a normal answer.
        const int waitMs = step.fault == HostFault::Hang ? std::max(step.delayMs, HangLimitMs) : step.delayMs;
        // The wait comes after reply() has returned, so a lock taken there is not held meanwhile.
        // When stop() interrupts it, the request ends with 503 instead of the step's answer.
        if (waitMs > 0 && !d->pause(waitMs)) {
            response.status = 503;
            return;
        }
        response.status = step.httpStatus;
        const std::string body = step.text.toStdString();
        switch (step.fault) {
        case HostFault::None:
        case HostFault::Hang:
            response.set_content(body, "text/plain");
            break;
        case HostFault::Drop:
            // The provider's false makes the library give up the body after the headers. At least
            // one byte is announced, so something is missing even when the text is empty.
            response.set_content_provider(std::max<size_t>(body.size(), 1), "text/plain",
                                          [](size_t, size_t, httplib::DataSink &) { return false; });
            break;
        case HostFault::CutBody:
            // The announced length is the full one: of 101 bytes, 50 are sent before the provider
            // gives up. The body is captured by copy because the provider runs after this handler
            // has returned.
            response.set_content_provider(std::max<size_t>(body.size(), 2), "text/plain",
                                          [body](size_t offset, size_t, httplib::DataSink &sink) {
                                              if (offset == 0)
                                                  sink.write(body.data(), body.size() / 2);
                                              return false;
                                          });
            break;
        }
    };
    const std::string anyPath = "/.*";
    server->Get(anyPath, handler);
    server->Post(anyPath, handler);
    server->Put(anyPath, handler);
    server->Delete(anyPath, handler);
    server->Patch(anyPath, handler);

    // Both ways of binding end in one number: the bound port, or a value of 0 or less on failure.
    int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:") + QString::number(port));
    {
        std::lock_guard lock(d->mutex);
        // Left set by an earlier stop(), the flag would end every pause at once and turn delayed
        // answers into 503.
        d->stopping = false;
    }
    d->port = static_cast<quint16>(bound);
    d->server = std::move(server);
    // The thread uses the bare pointer, so the server object must outlive it; stop() joins before
    // it resets.
    d->thread = std::thread([server = d->server.get()] { server->listen_after_bind(); });
    // A stop before the loop runs would not reach it: start returns once
    // the server accepts connections.
    for (int waited = 0; !d->server->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void HostSimServer::stop()
{
    if (!d->server)
        return;
    {
        std::lock_guard lock(d->mutex);
        // Set under the mutex, so that a handler about to wait cannot miss both the flag and the
        // notification.
        d->stopping = true;
    }
    // Handlers in a pause are woken before the join, which could otherwise last as long as a hang,
    // two minutes or more.
    d->wake.notify_all();
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    d->port = 0;
}
