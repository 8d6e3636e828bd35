#include "platform/PowerControl.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {
LogindPowerControl logindPowerControl;
PowerControl *currentPowerControl = &logindPowerControl;
} // namespace

PowerControl &PowerControl::instance()
{
    return *currentPowerControl;
}

void PowerControl::setInstance(PowerControl *control)
{
    currentPowerControl = control ? control : &logindPowerControl;
}

bool LogindPowerControl::powerOff()
{
    return call(QStringLiteral("PowerOff"));
}

bool LogindPowerControl::reboot()
{
    return call(QStringLiteral("Reboot"));
}

bool LogindPowerControl::call(const QString &method)
{
    // Refuse outright under test, whatever was installed: a test run must
    // never take the machine down.
    if (qEnvironmentVariableIsSet("ZARN_TEST"))
        return false;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QDBusConnection::systemBus());
    if (!manager.isValid())
        return false;
    // interactive=false: no authentication prompt, no waiting on inhibitors.
    const QDBusMessage reply = manager.call(method, false);
    return reply.type() != QDBusMessage::ErrorMessage;
}
