#pragma once

#include <QString>

// Whether the receiving account has a reference rule (table ACC_CHECK_GEN), so
// that the reference screen applies. When the table cannot be read the answer
// is true: the reference is then asked for and the check refuses it, rather
// than a deposit going through without the reference its account needs.
bool IsAccCheckAccount(const QString &accountNo);

// Whether the reference satisfies the account's rule; false when it does not,
// when the account has no rule, or on any failure.
bool GenericAccountCheck(const QString &accountNo, const QString &reference);

// Whether the text is not empty and every character is in the class:
// "[0-9 ]" for class 1, "[A-Za-z ]" for any other class.
bool IsCharClass(const QString &text, int classCode);
