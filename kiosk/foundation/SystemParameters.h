#pragma once

// Loads the machine's system parameters from the database; false when they
// cannot be read.
bool GetSysParam();
