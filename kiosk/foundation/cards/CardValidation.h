#pragma once

#include "kiosk/foundation/cards/CardInfo.h"

#include <QString>

// The reader's text for a track it could not decode.
inline const QString TrackDecodeError = QStringLiteral("decode error");

// Tells a supervisor card from a customer card and a usable customer card from
// one that cannot be read or has expired: "SUCCESS", "NOTREAD", "SUSER",
// "EXPIRED" or "Cannot be read". Fills the card's record. Any failure inside
// the checks refuses the card.
QString ValidateCard(const QString &track1, const QString &Track2, const QString &Track3, CardInfoRecord &card);

// Checks track 3 of a customer card and fills the card record's account fields.
bool ValidateTrack3(const QString &track3, CardInfoRecord &card);
