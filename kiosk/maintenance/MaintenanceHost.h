#pragma once

#include <QString>

class ReportMenu;

// What the supervisor's maintenance windows need of the kiosk's main window.
// The main window implements it and hands it to the other-functions menu.
class MaintenanceHost
{
public:
    virtual ~MaintenanceHost() = default;

    // The advertisement player reads PROMO_SEQ again and starts its next
    // showing at the first entry.
    virtual void reloadAdvertisements() = 0;

    // The card number of the supervisor whose card opened the report menu;
    // empty when the operator opened the menu from the console.
    virtual QString firstSupervisorNumber() const = 0;

    // While held, the main window leaves the card reader's events to the
    // maintenance window that holds it.
    virtual void holdCardReader(bool held) = 0;

    // The customer engine. The device windows work only while it is stopped:
    // it drives the same scanner, card reader and receipt printer and must
    // not hear their events. (A supervisor card stops it before the report
    // menu opens, and the report menu's exit starts it again.)
    virtual bool EngineIsRunning() const = 0;
    virtual void StopEngine() = 0;
    // Starts the engine again after a restart that did not happen.
    virtual void ReStartEngine() = 0;
    // Closes the host agent (it asks the uploader to stop), and opens it
    // again for a close-down that did not happen.
    virtual void closeHostAgent() = 0;
    virtual void openHostAgent() = 0;

    // The uploader keeps the machine id it read at its start: a running
    // uploader is stopped and started again; a stopped one reads the id when
    // the engine starts it.
    virtual void restartUploader() = 0;

    // The supervisor's report menu while it is loaded; null when none is.
    virtual ReportMenu *loadedReportMenu() = 0;
};
