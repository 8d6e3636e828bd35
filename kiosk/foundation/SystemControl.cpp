#include "kiosk/foundation/SystemControl.h"

#include "platform/PowerControl.h"

#include <QRegularExpression>
#include <QSysInfo>

void EnableShutdownPrivilege()
{
    // logind decides by its own policy whether this process may power the
    // machine off; there is no privilege to switch on beforehand.
}

bool PowerOffMachine()
{
    EnableShutdownPrivilege();
    return PowerControl::instance().powerOff();
}

bool RebootMachine()
{
    EnableShutdownPrivilege();
    return PowerControl::instance().reboot();
}

QString GetWindowsVersion()
{
    // Numbers carry the leading blank that a non-negative number gets when it
    // is turned into text, as the log has always shown them.
    const auto number = [](const QString &digits) { return QLatin1Char(' ') + digits; };
    const QRegularExpression versionParts(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = versionParts.match(QSysInfo::kernelVersion());
    const QString major = match.hasMatch() ? match.captured(1) : QStringLiteral("0");
    const QString minor = match.hasMatch() ? match.captured(2) : QStringLiteral("0");
    const QString build = match.hasMatch() && !match.captured(3).isEmpty() ? match.captured(3) : QStringLiteral("0");
    QString system = QSysInfo::kernelType();
    if (!system.isEmpty())
        system[0] = system[0].toUpper();
    return system + QStringLiteral(" Vrs ") + number(major) + QLatin1Char('.') + number(minor)
        + QStringLiteral(" Build:") + number(build) + QLatin1Char(' ') + QSysInfo::prettyProductName();
}
