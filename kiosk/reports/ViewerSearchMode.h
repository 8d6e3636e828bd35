#pragma once

// The search modes of the viewer's keypad keys A to F, by the numbers the
// viewer keeps (F, the free text, is 0).
enum ViewerSearchMode {
    SearchByFreeText = 0,
    SearchByTime = 1,
    SearchByAccount = 2,
    SearchByCustomerRef = 3,
    SearchByTransactionRef = 4,
    SearchByExceptionCode = 5,
};
