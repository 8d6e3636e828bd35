#pragma once

#include <QString>

// How the printer's log lines write numbers.
namespace PrinterText {

// Upper-case hexadecimal of the 32-bit value without leading zeros
// (-1 gives FFFFFFFF).
QString hex(qint64 value);

// Decimal with a leading blank when not negative, a minus sign otherwise.
QString number(qint64 value);

} // namespace PrinterText
