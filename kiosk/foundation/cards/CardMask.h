#pragma once

#include <QString>

// Card and account numbers and holder names only ever reach a log or the
// journal in these forms.

// The first six and last four characters, the rest as "*". A number too
// short to keep ten characters shows only its last four.
QString maskCardNumber(const QString &number);

// The first letter of each word, the rest as "*".
QString maskHolderName(const QString &name);
