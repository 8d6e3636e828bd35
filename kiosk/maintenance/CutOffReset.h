#pragma once

// The supervisor's reset of the reconciliation point and the current cut-off
// time, without a reconciliation with the card host. Both forms ask first,
// run as one transaction (a failure leaves everything as it was), tell the
// supervisor the result in a message box and journal what they changed.

// The other-functions menu's form: the reporting period starts now. Today's
// reconciliation points give way to the new one, and the cut-off is now.
void ResetCutOffFromMenu();

// The dual-control panel's form: a cut-off point at yesterday 23:59:59, in
// place of today's cut-off points, and the cut-off this time tomorrow.
void ResetCutOffFromAccessPanel();
