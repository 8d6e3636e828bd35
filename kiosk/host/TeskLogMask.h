#pragma once

#include <QString>

// A request or reply text as it may appear in a log: in deposit and account
// exception requests each account field keeps only its last 4 digits and the
// card's discretionary data is replaced by "*"; in deposit replies the
// account's digits are all replaced by "*". Other texts, and lengths and
// positions, stay as they are.
QString MaskTeskText(const QString &text);
