#pragma once

#include <QByteArray>
#include <QString>

// How the serial printers write numbers in their log lines and text on paper.
namespace PrinterText {

// Upper-case hexadecimal of the 32-bit value without leading zeros
// (-1 gives FFFFFFFF).
QString hex(qint64 value);

// Decimal with a leading blank when not negative, a minus sign otherwise.
QString number(qint64 value);

// The bytes the printer gets for a text: one byte per character, in the
// printer's 8-bit code page.
QByteArray bytes(const QString &text);

QByteArray blanks(int count);

inline const QByteArray CrLf("\r\n");
// The line a field prints when it has nothing to show.
inline const QByteArray BlankLine(" \r\n");

} // namespace PrinterText
