#pragma once

#include <QString>
#include <QStringList>

// Whether track 2 is that of an accepted supervisor card that has not reached
// its expiry month. Cards are accepted only from the [SUPERVISOR] CardNumbers
// setting: with the setting missing or empty no card is a supervisor card.
bool ValidateSupervisorCard(const QString &track2);

// The accepted numbers of a CardNumbers setting (comma-separated, blanks and
// empty entries ignored).
QStringList supervisorCardNumbers(const QString &setting);
