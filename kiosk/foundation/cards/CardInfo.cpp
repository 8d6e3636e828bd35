#include "kiosk/foundation/cards/CardInfo.h"

CardInfoRecord CardInfo;

void ClearCardInfo()
{
    CardInfo.CardBin.clear();
    CardInfo.Pan.clear();
    CardInfo.San1.clear();
    CardInfo.San2.clear();
    CardInfo.PanType = 0;
    CardInfo.San1Type = 0;
    CardInfo.San2Type = 0;
    CardInfo.Language = 0;
    CardInfo.IssueNo = 0;
}
