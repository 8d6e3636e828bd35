#pragma once

#include <QString>
#include <QStringDecoder>

// The code page of the bank's account information files: INI [THAI_DAT]
// CodePage, or the bank's Thai code page (CodePage::Name, Windows-874, a
// superset of TIS-620) when the key is empty. Files keep their bytes; a text
// is decoded with it only where it must be read as characters.
QString bankCodePageName();

// Decodes 8-bit text of the bank's code page, which it reads once: a file of
// a hundred thousand records is decoded line by line with one converter.
class BankTextDecoder
{
public:
    BankTextDecoder();

    // False, with the reason, when the code page is unknown or the bytes hold
    // a character that is not text (a control character, an unassigned byte).
    bool decode(const QByteArray &bytes, QString *text, QString *reason);

private:
    QString m_codePage;
    QStringDecoder m_decoder;
};
