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

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A "%" that starts an escape the caller made itself: the caller has encoded
// that value (a file name holding "&" or "="), so it must reach the host as
// the caller encoded it, not encoded a second time.
bool startsEscape(const QByteArray &text, qsizetype at)
{
    return text.at(at) == '%' && at + 2 < text.size() && isHexDigit(text.at(at + 1)) && isHexDigit(text.at(at + 2));
}
} // namespace

QByteArray LinkUrl::encodeObjectPath(const QByteArray &objectUrl, QueryEscapes queryEscapes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(objectUrl.size() + 1);
    if (!objectUrl.startsWith('/'))
        encoded += '/';
    bool inQuery = false;
    for (qsizetype at = 0; at < objectUrl.size(); ++at) {
        const char ch = objectUrl.at(at);
        const auto c = static_cast<unsigned char>(ch);
        // Only the first "?" starts the query; later ones are data (the
        // upload address holds two) and travel encoded, which decodes to
        // the same text.
        const bool isDataQuestionMark = c == '?' && inQuery;
        if (c == '?')
            inQuery = true;
        const bool keptEscape = (!inQuery || queryEscapes == QueryEscapes::Kept) && startsEscape(objectUrl, at);
        if ((passesUnencoded(c) && !isDataQuestionMark) || keptEscape) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}
