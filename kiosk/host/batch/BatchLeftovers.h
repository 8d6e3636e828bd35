#pragma once

#include <QString>

// What a kiosk killed while it built a batch may have left, put right at
// its start: the business-date folders' batch texts keep a card payment's
// number masked, and no half-written zip stays in the Jox Ready folder (the
// start-up builds and queues the batch again).
namespace BatchLeftovers {

// Masks the card number of every batch text (".xml") in the folders below
// tempReconFolder that still holds it whole; one log line each. Returns
// how many were masked.
int maskStagedCardNumbers(const QString &tempReconFolder);

// Removes the unfinished zips of the Ready folder; one log line each.
// Returns how many were removed.
int removeUnfinishedZips(const QString &readyFolder);

// Both, as the kiosk's start runs them.
void tidy(const QString &tempReconFolder, const QString &readyFolder);

} // namespace BatchLeftovers
