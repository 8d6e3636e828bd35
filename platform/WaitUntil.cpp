/*
 * Polls the condition between short nested event loops, at most about 10 ms each; handlers that
 * run meanwhile may re-enter the caller's code.
 */
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        // Tested once more, since the condition may have come true just as the time ran out.
        if (deadline.hasExpired())
            return condition();
        QEventLoop loop;
        QTimer::singleShot(qMin<qint64>(10, qMax<qint64>(1, deadline.remainingTime())), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void waitFor(int ms)
{
    waitUntil([] { return false; }, ms);
}
