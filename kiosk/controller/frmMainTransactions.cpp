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

void frmMain::ContinueTransaction()
{
    trace(QStringLiteral("ContinueTransaction"));
}

void frmMain::NextTransaction(bool)
{
    trace(QStringLiteral("NextTransaction"));
}

void frmMain::NextBussDateOption(bool)
{
    trace(QStringLiteral("NextBussDateOption"));
}

void frmMain::CancelTransaction()
{
    trace(QStringLiteral("CancelTransaction"));
}

void frmMain::ExitTransaction()
{
    trace(QStringLiteral("ExitTransaction"));
}

void frmMain::SafeOutOfOrder(bool)
{
    trace(QStringLiteral("SafeOutOfOrder"));
}

void frmMain::PrnCASwImage(bool, int)
{
    trace(QStringLiteral("PrnCASwImage"));
}
