#pragma once

#include <QByteArray>
#include <QString>

// The Chinese words of the serial receipt. The printer keeps the glyphs in its
// user-defined character memory; each word is the printer command string that
// prints them.
class ChineseLabels
{
public:
    // The label with the given key; keys 1 to 8 are followed by a colon and pad
    // blanks; 11 and 12 are the page word; any other key gives "".
    static QByteArray GetChiLabel(int key, int pad);
    // The Chinese form of one of the English status texts, or "".
    static QByteArray GetChiStatus(const QString &status);
};
