#pragma once

#include <QString>

// A request or reply text as it may appear in a log: in deposit and account
// exception requests the account fields that may hold card digits are masked
// (first 6 and last 4 kept) and the card's discretionary data is replaced by
// "*"; in deposit replies the account is masked. Other texts, and lengths and
// positions, stay as they are.
QString MaskTeskText(const QString &text);
