#pragma once

// What the supervisor's maintenance windows need of the kiosk's main window.
// The main window implements it and hands it to the other-functions menu.
class MaintenanceHost
{
public:
    virtual ~MaintenanceHost() = default;

    // The advertisement player reads PROMO_SEQ again and starts its next
    // showing at the first entry.
    virtual void reloadAdvertisements() = 0;
};
