#pragma once

#include <QString>

#include <optional>

// The text the journal holds for an item keyed in a search mode
// (ViewerSearchMode): times as "HH:MM" or "HH:MM:SS", account numbers laid out
// and card numbers masked as the kiosk journals them, "CUSTOMER REF: " and
// "TRANSACTION REF: " lines, exception lines "code - ". Nothing when the keyed
// text (trimmed) does not fit the mode: not digits in modes other than the
// free text, a length the mode does not take, or an empty text.
std::optional<QString> JournalSearchPattern(const QString &keyed, int mode, const QString &machId);
