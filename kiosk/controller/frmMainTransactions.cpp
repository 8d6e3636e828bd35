// The transaction procedures that the customer screen's commands call. They
// take the customer from the payment choice to the receipt; until they are
// in place each call only leaves its trace in the log.

#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/frmLogger.h"

namespace {
void trace(const QString &procedure)
{
    frmLogger::instance().Info(QStringLiteral("Not available yet: ") + procedure);
}
} // namespace

void frmMain::CheckAccState(const QString &, const QString &argsState)
{
    trace(QStringLiteral("CheckAccState ") + argsState);
}

void frmMain::BeforeSelPaymentState()
{
    trace(QStringLiteral("BeforeSelPaymentState"));
}

void frmMain::ReenteramtOptionState()
{
    trace(QStringLiteral("ReenteramtOptionState"));
}

void frmMain::NextTransaction(bool)
{
    trace(QStringLiteral("NextTransaction"));
}

void frmMain::NextBussDateOption(bool)
{
    trace(QStringLiteral("NextBussDateOption"));
}

void frmMain::PrnCASwImage(bool, int)
{
    trace(QStringLiteral("PrnCASwImage"));
}

// What a cleared transaction resets; until the transaction start is in
// place only the cheque stage is reset.
void frmMain::ClearTransaction()
{
    trace(QStringLiteral("ClearTransaction"));
    ClearChequeCounters();
}

bool frmMain::IsMachineOK()
{
    trace(QStringLiteral("IsMachineOK"));
    return true;
}

bool frmMain::KelvCutoffHandling()
{
    trace(QStringLiteral("KelvCutoffHandling"));
    return true;
}

void frmMain::StartImageTimer(int)
{
    trace(QStringLiteral("StartImageTimer"));
}

void frmMain::StopImageTimer()
{
    trace(QStringLiteral("StopImageTimer"));
}

void frmMain::StopDeviceReplyTimer()
{
    trace(QStringLiteral("StopDeviceReplyTimer"));
}

void frmMain::EnableKeepAlive()
{
    trace(QStringLiteral("EnableKeepAlive"));
}
