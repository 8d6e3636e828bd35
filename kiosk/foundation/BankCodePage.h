#pragma once

#include <QString>

// The bank's 8-bit code page, in which its files come (INI [THAI_DAT]
// CodePage; the bank's Thai code page TIS-620, with the Windows-874 additions,
// when the key is empty). Files keep their bytes; a text is decoded with it
// only where it must be read as characters.
QString bankCodePageName();

// Decodes 8-bit text of the bank's code page. False, with the reason, when
// the code page is unknown or the bytes hold a character that is not text
// (a control character, an unassigned byte).
bool decodeBankText(const QByteArray &bytes, QString *text, QString *reason);
