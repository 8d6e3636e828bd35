/*
 * Stands in for the host in tests. Engine stops and starts and the closing and opening of the host
 * agent go into one list, so a test can check their order across both. The fields are public: a
 * test sets engineRunning or menu before it acts, and reads the rest afterwards.
 */
#pragma once

#include "kiosk/maintenance/MaintenanceHost.h"
#include "tests/kiosk/maintenance/TestReportMenu.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// The main window as the maintenance windows see it: the engine's stops and
// starts are recorded, the player's reloads counted.
class FakeMaintenanceHost : public MaintenanceHost
{
public:
    bool EngineIsRunning() const override { return engineRunning; }
    void StopEngine() override
    {
        calls << QStringLiteral("StopEngine");
        engineRunning = false;
    }
    void ReStartEngine() override
    {
        calls << QStringLiteral("ReStartEngine");
        engineRunning = true;
    }
    void reloadAdvertisements() override { ++reloads; }
    QString firstSupervisorNumber() const override { return firstSupervisor; }
    void holdCardReader(bool held) override
    {
        readerHeld = held;
        holdCalls << held;
    }
    void restartUploader() override { ++uploaderRestarts; }
    void closeHostAgent() override { calls << QStringLiteral("closeHostAgent"); }
    void openHostAgent() override { calls << QStringLiteral("openHostAgent"); }
    ReportMenu *loadedReportMenu() override { return menu.data(); }

    bool engineRunning = true;
    QStringList calls;
    // Turns null when the menu is destroyed, so loadedReportMenu() then returns null and not a
    // dangling pointer.
    QPointer<TestReportMenu> menu;
    int reloads = 0;
    QString firstSupervisor = QStringLiteral("123456");
    bool readerHeld = false;
    // Keeps the whole sequence of holds and releases, where readerHeld has only the latest.
    QList<bool> holdCalls;
    int uploaderRestarts = 0;
};
