#pragma once

// How often the uploader looks at the queue, how long one echo waits, and
// how long it waits before it tries again after an upload that did not go
// through: the first pause, doubled after every further failure up to the
// longest one.
struct UploaderTimings
{
    int tickMs = 2000;
    int echoTimeoutMs = 2700;
    int firstRetryPauseSecs = 30;
    int longestRetryPauseSecs = 960;
};
