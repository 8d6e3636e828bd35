/*
 * Defines the shared device status values, all 0 at program start.
 */
#include "kiosk/host/DeviceStatus.h"

std::array<int, 7> DeviceStatus {};
