#pragma once

#include <QByteArray>
#include <QString>

// The bank's 8-bit code page (Thai, Windows-874, a superset of TIS-620), in
// which the files the kiosk shares with others are written: the INI file and
// the start-up command file. Every byte has its own character, so a text
// decoded and encoded again gives back the same bytes.
namespace CodePage {
inline constexpr char Name[] = "windows-874";

QString toUnicode(const QByteArray &bytes);
// False (and nothing in *bytes) when the text holds a character the code
// page does not have.
bool fromUnicode(const QString &text, QByteArray *bytes);
} // namespace CodePage
