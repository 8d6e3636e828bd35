#include "kiosk/foundation/KioskStatus.h"

#include <algorithm>
#include <utility>

KioskStatus &KioskStatus::instance()
{
    // Never destroyed, as the logger: objects destroyed at exit (a test's
    // site, a program-wide printer) still reset or read it.
    static KioskStatus *status = new KioskStatus;
    return *status;
}

std::array<int, 7> KioskStatus::deviceStatus() const
{
    std::array<int, 7> digits {};
    digits[0] = m_printerState ? m_printerState() : 0;
    std::copy(pocketDigits.begin(), pocketDigits.end(), digits.begin() + 1);
    return digits;
}

void KioskStatus::readPrinterStateFrom(std::function<int()> reader)
{
    m_printerState = std::move(reader);
}
