/*
 * Arms a listener on the program's kill points that ends the process when a chosen place is passed
 * for the chosen time.
 */
#include "sim/scripted/PowerCut.h"

#include "platform/KillPoint.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray wantedPlace;
int wantedPass = 1;
int passes = 0;

void cutAtTheWantedPass(const char *place)
{
    if (wantedPlace == place && ++passes == wantedPass)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

void PowerCut::armFromEnvironment()
{
    const QByteArray setting = qgetenv("ZARN_KILL_POINT");
    if (setting.isEmpty())
        return;
    const QByteArrayList parts = setting.split('@');
    wantedPlace = parts.value(0);
    // "place@3" gives 3; a missing, unreadable or zero count becomes 1, the first pass.
    wantedPass = qMax(1, parts.value(1).toInt());
    passes = 0;
    setKillPointListener(&cutAtTheWantedPass);
}
