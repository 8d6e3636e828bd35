#pragma once

#include <QString>

// The code page of the bank's account information files: INI [THAI_DAT]
// CodePage, or the bank's Thai code page (CodePage::Name, Windows-874, a
// superset of TIS-620) when the key is empty. Files keep their bytes; a text
// is decoded with it only where it must be read as characters.
QString bankCodePageName();

// Decodes 8-bit text of the bank's code page. False, with the reason, when
// the code page is unknown or the bytes hold a character that is not text
// (a control character, an unassigned byte).
bool decodeBankText(const QByteArray &bytes, QString *text, QString *reason);
