#include "kiosk/foundation/Journal.h"

void OpenJournal()
{
}
