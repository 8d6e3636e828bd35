#pragma once

#include <QString>

// A holder name as it may appear in a log: the first letter of each word, the
// rest as "*". Card numbers are masked with MaskCardNumber (TextFunctions.h).
QString maskHolderName(const QString &name);
