#pragma once

#include <array>

// The seven device status values every card host request carries, one digit
// 0..3 each: receipt printer state, pockets 1 to 4 full, a value that is
// always 0, retract bin full. Kept by the controller as the devices report.
extern std::array<int, 7> DeviceStatus;
