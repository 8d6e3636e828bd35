#include "link_control/LinkUrl.h"

namespace {
bool passesUnencoded(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case ',': case ';': case '=':
    case ':': case '@': case '/': case '?':
        return true;
    default:
        return false;
    }
}
} // namespace

QByteArray LinkUrl::encodeObjectPath(const QByteArray &objectUrl)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(objectUrl.size() + 1);
    if (!objectUrl.startsWith('/'))
        encoded += '/';
    bool inQuery = false;
    for (const char ch : objectUrl) {
        const auto c = static_cast<unsigned char>(ch);
        // Only the first "?" starts the query; later ones are data (the
        // upload address holds two) and travel encoded, which decodes to
        // the same text.
        const bool isDataQuestionMark = c == '?' && inQuery;
        if (c == '?')
            inQuery = true;
        if (passesUnencoded(c) && !isDataQuestionMark) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}
