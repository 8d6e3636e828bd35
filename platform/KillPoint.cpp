#include "platform/KillPoint.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

void KillPoint(const char *place)
{
    // "place" or "place@n": killed on the n-th pass (the first by default).
    static const QByteArray setting = qgetenv("ZARN_KILL_POINT");
    if (setting.isEmpty())
        return;
    static const QByteArray wanted = setting.split('@').value(0);
    static const int pass = qMax(1, setting.split('@').value(1).toInt());
    static int passes = 0;
    if (wanted == place && ++passes == pass)
        ::kill(::getpid(), SIGKILL);
}
