#pragma once

// Places where a power cut leaves a site in a state of its own (a cheque's
// images half moved, a batch zipped but not yet queued). The programs name
// each place as they pass it; nothing happens there unless a listener is
// set. Only the end-to-end tests set one, from the plug-in they load into
// the kiosk (sim/scripted), to cut the power there: the programs themselves
// carry no way to kill themselves.
void KillPoint(const char *place);

using KillPointListener = void (*)(const char *place);
// Sets the listener of every place passed from now on; nullptr for none.
void setKillPointListener(KillPointListener listener);
