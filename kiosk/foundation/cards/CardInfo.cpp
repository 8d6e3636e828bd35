/*
 * Resets part of a card record; HolderName, NoAccess, CardAccess and Expiry keep their earlier
 * values.
 */
#include "kiosk/foundation/cards/CardInfo.h"

void ClearCardInfo(CardInfoRecord &card)
{
    card.CardBin.clear();
    card.Pan.clear();
    card.San1.clear();
    card.San2.clear();
    card.PanType = 0;
    card.San1Type = 0;
    card.San2Type = 0;
    card.Language = 0;
    card.IssueNo = 0;
}
