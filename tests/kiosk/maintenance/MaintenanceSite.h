#pragma once

#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/JammedChqRemoval.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmAlignCAS.h"
#include "kiosk/maintenance/frmCertLoad.h"
#include "kiosk/maintenance/frmCloseMiv.h"
#include "kiosk/maintenance/frmDiagnosticCheck.h"
#include "kiosk/maintenance/frmHoliday.h"
#include "kiosk/maintenance/frmLoadMivSeq.h"
#include "kiosk/maintenance/frmParamEnq.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/maintenance/frmSystemParam.h"
#include "kiosk/maintenance/frmTerminal.h"
#include "kiosk/reports/mainMenu.h"
#include "kiosk/reports/reportView.h"
#include "tests/kiosk/reports/ReportsSite.h"
#include "tests/support/FakeClockSetter.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

// The main window as the report menu and the maintenance windows see it:
// the other functions open as the kiosk opens them; the player's reloads
// are counted.
class FakeMaintenanceHost : public FakeSupervisorHost, public MaintenanceHost
{
public:
    bool showOtherFunctions(mainMenu &menu) override
    {
        frmSystemConfig::showForMenu(menu, *this);
        return true;
    }
    void reloadAdvertisements() override { ++reloads; }
    QString firstSupervisorNumber() const override { return firstSupervisor; }
    void holdCardReader(bool held) override
    {
        readerHeld = held;
        holdCalls << held;
    }
    void restartUploader() override { ++uploaderRestarts; }
    bool EngineIsRunning() const override { return FakeSupervisorHost::EngineIsRunning(); }
    void StopEngine() override { FakeSupervisorHost::StopEngine(); }
    void closeHostAgent() override { calls << QStringLiteral("closeHostAgent"); }
    void openHostAgent() override { calls << QStringLiteral("openHostAgent"); }

    int reloads = 0;
    QString firstSupervisor = QStringLiteral("123456");
    bool readerHeld = false;
    QList<bool> holdCalls;
    int uploaderRestarts = 0;
};

// The reports' site (machine "0001", 5 March 2026 14:03:09) with the clock
// setter and the receipt printer faked; every supervisor window a test opened
// goes with it.
class MaintenanceSite : public ReportsSite
{
protected:
    void TearDown() override
    {
        delete SupervisorWindow<frmSystemParam>::current();
        delete SupervisorWindow<frmHoliday>::current();
        delete SupervisorWindow<frmLoadMivSeq>::current();
        delete SupervisorWindow<frmParamEnq>::current();
        delete SupervisorWindow<frmTerminal>::current();
        delete SupervisorWindow<frmCertLoad>::current();
        delete SupervisorWindow<AccessControl>::current();
        delete SupervisorWindow<frmDiagnosticCheck>::current();
        delete SupervisorWindow<frmAlignCAS>::current();
        delete SupervisorWindow<frmCloseMiv>::current();
        delete SupervisorWindow<JammedChqRemoval>::current();
        delete frmSystemConfig::current();
        delete mainMenu::current();
        ReportsSite::TearDown();
    }

    // The field gets the focus as a touch gives it.
    static void focus(QLineEdit *field)
    {
        QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &event);
    }

    QByteArray journalSince(qsizetype start) const { return journal().mid(start); }

    FakeMaintenanceHost host;
    FakeReportPrinter printer;
    FakeClockSetter clockSetter { &clock };
};
