#include "platform/ClockSetter.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>

namespace {
TimedatedClockSetter timedatedClockSetter;
ClockSetter *currentClockSetter = &timedatedClockSetter;
} // namespace

ClockSetter &ClockSetter::instance()
{
    return *currentClockSetter;
}

void ClockSetter::setInstance(ClockSetter *setter)
{
    currentClockSetter = setter ? setter : &timedatedClockSetter;
}

bool TimedatedClockSetter::setDateTime(const QDateTime &localTime)
{
    // Refuse outright under test, whatever was installed: a test run must
    // never move the machine's clock.
    if (qEnvironmentVariableIsSet("ZARN_TEST") || !localTime.isValid())
        return false;
    QDBusInterface timedate(QStringLiteral("org.freedesktop.timedate1"),
                            QStringLiteral("/org/freedesktop/timedate1"),
                            QStringLiteral("org.freedesktop.timedate1"),
                            QDBusConnection::systemBus());
    if (!timedate.isValid())
        return false;
    const qint64 usecUtc = localTime.toMSecsSinceEpoch() * 1000;
    // relative=false: an absolute time; interactive=false: no authentication prompt.
    const QDBusMessage reply = timedate.call(QStringLiteral("SetTime"), usecUtc, false, false);
    return reply.type() != QDBusMessage::ErrorMessage;
}
