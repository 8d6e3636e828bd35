#pragma once

#include <QString>
#include <QStringList>

// Version texts of the kiosk program: three whole numbers joined by two dots
// ("1.10.0"). A version text names a folder of the backup folder, so only
// digits and dots are ever taken.

// The text, trimmed of blanks, holds exactly two dots and three parts of
// ASCII digits.
bool IsValidVersion(const QString &text);

// Compares two version texts part by part, so that 2.0.0 is newer than
// 1.10.0 and no part is too long to compare. An empty text, and a non-empty
// text that is not a valid version (logged as a warning), rank as 0.0.0.
// Result below, equal to or above 0, as a is older, the same or newer than b.
int CompareVersions(const QString &a, const QString &b);

// The version as SYSTEM_PARAM.PROGRAM_VER keeps it for the host messages: the
// text with its dots removed, as a number. -1 for a text that is not a valid
// version or whose number the readers of the column cannot take (above
// 32,767, the column's 16-bit range).
int VersionNumber(const QString &text);

// Orders version texts newest first, by exchanging the entries at i and j,
// for every i and every j, whenever the one at i is newer than the one at j;
// equal versions keep the order that rule gives them.
void SortVersions(QStringList &versions);
