/*
 * Appends the agent's log lines to dated, numbered files and sets up timers for the host code. The
 * part counter is shared state: the file name is built from it, a write may advance it, and the
 * setter replaces it.
 */
#include "kiosk/host/TeskJox.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

constexpr qint64 AgentLogPartLimit = 1048576;
constexpr int LastAgentLogPart = 100;
int agentLogPart = 0;

} // namespace

QString AgentLogFileName()
{
    return gSettings.LogPath + QStringLiteral("MivAgent") + Clock::instance().today().toString(QStringLiteral("ddMMyyyy"))
        + QLatin1Char('_') + QString::number(agentLogPart) + QStringLiteral(".Log");
}

int AgentLogPart()
{
    return agentLogPart;
}

void SetAgentLogPart(int part)
{
    agentLogPart = part;
}

bool WriteAgentLog(const QString &text)
{
    const QString fileName = AgentLogFileName();
    const QFileInfo info(fileName);
    // A part of exactly 1048576 bytes leaves the counter alone; one byte more moves it, from 100
    // back to 0. fileName was fixed before that.
    if (info.exists() && info.size() > AgentLogPartLimit) {
        ++agentLogPart;
        if (agentLogPart > LastAgentLogPart)
            agentLogPart = 0;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString line = QLocale::c().toString(Clock::instance().now(), QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        + QStringLiteral(" - ") + text + QStringLiteral("\r\n");
    return file.write(line.toUtf8()) >= 0;
}

void SetupTimer(QTimer &timer, bool enabled, int eventType, int intervalMs)
{
    // Stopped first, because setInterval on a running QTimer restarts it.
    if (!enabled)
        timer.stop();
    timer.setSingleShot(eventType != 1);
    timer.setInterval(intervalMs);
    if (enabled)
        timer.start();
}
