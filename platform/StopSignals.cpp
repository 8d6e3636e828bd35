/*
 * Turns SIGTERM and SIGINT into a call made from the event loop, because a signal handler may use
 * only async-signal-safe functions such as write, while end can then do ordinary work.
 */
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int stopSignalSockets[2] = { -1, -1 };

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalSockets[1], &byte, 1);
}

} // namespace

void endOnStopSignals(const std::function<void()> &end)
{
    // The sockets exist before the handlers are installed, so the handler has a valid descriptor
    // to write to. Without a pair the signals keep their previous handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopSignalSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(stopSignalSockets[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier, end] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(stopSignalSockets[0], &byte, 1);
        // Switched off before end runs, so a second signal cannot call it again, even from an
        // event loop inside end.
        notifier->setEnabled(false);
        end();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
