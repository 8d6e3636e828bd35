#pragma once

#include <QByteArray>

// The object path of a request made safe for the request line: every byte
// outside the characters a path and query may carry as they are is
// percent-encoded, "+" and a lone "%" included, so the host decodes exactly
// the 8-bit text the caller gave. The delimiters "/", the first "?", "&" and
// "=" stay. An escape the caller wrote ("%" and two hexadecimal digits) stays
// in the path, and in the query only where the caller encodes its query
// values itself (Duskel's file names, which may hold a delimiter); a Tesk
// message in Corvane's query is text, and its "%" is encoded like any other.
namespace LinkUrl {
enum class QueryEscapes { Kept, Encoded };
QByteArray encodeObjectPath(const QByteArray &objectUrl, QueryEscapes queryEscapes);
}
