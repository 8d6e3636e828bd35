#pragma once

#include <QString>

// Whether a request text may be sent. A character that should be a digit and
// is not makes the text invalid (never an error).

bool IsStatusDigit(int n); // 0..3
bool IsCodeDigit(int n);   // 1..3

// ARAD, ACLT, ARQT, ACQS and AOEX.
bool ValidateRequest(const QString &type, const QString &text);
// ACQD and ACQC.
bool ValidateDepositRequest(const QString &text);
// AAEX.
bool ValidateAexRequest(const QString &text);
