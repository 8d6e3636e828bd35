#pragma once

#include <QByteArray>

// The object path of a request made safe for the request line: every byte
// outside the characters a path and query may carry as they are is
// percent-encoded, "+" and a lone "%" included, so the host decodes exactly
// the 8-bit text the caller gave. The delimiters "/", the first "?", "&" and
// "=" stay, and so does an escape the caller wrote ("%" and two hexadecimal
// digits): a caller encodes a query value itself when the value may hold a
// delimiter.
namespace LinkUrl {
QByteArray encodeObjectPath(const QByteArray &objectUrl);
}
