#pragma once

#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/JammedChqRemoval.h"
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
#include "tests/kiosk/maintenance/FakeMaintenanceHost.h"
#include "tests/kiosk/reports/ReportsSite.h"
#include "tests/support/FakeClockSetter.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

// The reports' site (machine "0001", 5 March 2026 14:03:09) with the clock
// setter and the receipt printer faked; every supervisor window a test opened
// goes with it. Host: the main window as the windows see it.
template <class Host> class MaintenanceSiteWith : public ReportsSite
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
        delete reportMenu.data();
        ReportsSite::TearDown();
    }

    // The other-functions menu as the supervisor opens it: over the report
    // menu, which it hides.
    frmSystemConfig *openOtherFunctions()
    {
        if (!reportMenu)
            reportMenu = new TestReportMenu;
        host.menu = reportMenu;
        reportMenu->hide();
        return &frmSystemConfig::showForMenu(*reportMenu, host);
    }

    // The field gets the focus as a touch gives it.
    static void focus(QLineEdit *field)
    {
        QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &event);
    }

    QByteArray journalSince(qsizetype start) const { return journal().mid(start); }

    Host host;
    QPointer<TestReportMenu> reportMenu;
    FakeReportPrinter printer;
    FakeClockSetter clockSetter { &clock };
};

using MaintenanceSite = MaintenanceSiteWith<FakeMaintenanceHost>;
