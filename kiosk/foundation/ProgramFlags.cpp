/*
 * Defines a program-wide set of flags, starting at the struct's defaults.
 */
#include "kiosk/foundation/ProgramFlags.h"

ProgramFlags gFlags;
