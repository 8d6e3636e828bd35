#include "platform/KillPoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

void KillPoint(const char *place)
{
    static const QByteArray wanted = qgetenv("ZARN_KILL_POINT");
    if (!wanted.isEmpty() && wanted == place)
        ::kill(::getpid(), SIGKILL);
}
