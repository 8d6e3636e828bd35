// The receipt printer's reports: a receipt delivered or taken moves the
// machine on, paper and printing faults are reported. A printer with a
// presenter (the serial printer's kind, mUserPrinter_*) and one without (the
// USB printer's kind, mUserPrinterUsb_*) differ where these take the kind.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Tells a paper report that comes while nobody is being served from one during a transaction. The
// paper handlers choose their log fields by it.
bool isPrinterResetState(qint32 st)
{
    return st == State::Initial || st == State::WelcomeWithCardReader || st == State::WelcomeNoCardReader
           || st == State::OutOfService || st == State::ReturnToIdle || st == State::Advertisements;
}

QString withPrinterState(const QString &text, qint32 st)
{
    // Zero and above get a space before the number, a negative number does not: "state #" becomes
    // "state # 12" or "state #-1".
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

const QString WaitingForCollection = QStringLiteral("Waiting for user to collect receipt..");

} // namespace

void CustomerEngine::ReceiptDelivered(bool presenter)
{
    // Done before the switch, so the print flag and the receipt are cleared in whatever state the
    // report arrives.
    setBlnStartPrint(false);
    discardReceipt();
    switch (state) {
    case State::ReceiptPrinting:
        SendTimeout(State::ReceiptTaken);
        break;
    // Both kinds wait three seconds here; the presenter adds just the log line. In CardNotTaken
    // below, a printer without one returns to idle with no wait.
    case State::CardExpired:
    case State::CardRetained:
        if (presenter)
            frmLogger::instance().Info(WaitingForCollection);
        SetTimeout(State::ReturnToIdle, 3);
        break;
    case State::CardNotTaken:
        if (!presenter) {
            SendTimeout(State::ReturnToIdle);
        } else {
            frmLogger::instance().Info(WaitingForCollection);
            SetTimeout(State::ReturnToIdle, 3);
        }
        break;
    case State::HostRejectClosed:
        SendTimeout(State::TransactionCancelled);
        break;
    default:
        frmLogger::instance().Info(withPrinterState(QStringLiteral("Ticket Delivered in state #"), state));
        break;
    }
}

// Ends ReceiptPrinting the same way as a delivery does. In any other state the report is only
// logged, so a late one cannot move the screen.
void CustomerEngine::TicketTaken()
{
    if (state == State::ReceiptPrinting)
        SendTimeout(State::ReceiptTaken);
    else
        frmLogger::instance().Info(withPrinterState(QStringLiteral("Ticket Taken in state #"), state));
}

// Both the class and the severity depend on the state here; in PaperEnd the class stays OEX.
void CustomerEngine::NearPaperEnd()
{
    if (isPrinterResetState(state))
        LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2118"), QString());
    else
        LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2118"), QString());
}

void CustomerEngine::PaperEnd()
{
    LogException(m_deposit, QStringLiteral("OEX"),
                 isPrinterResetState(state) ? QStringLiteral("H") : QStringLiteral("T"), QStringLiteral("2047"),
                 QString());
}

// Matters only while a receipt is being printed. The kind without a presenter logs 2022 here; both
// kinds go to NoReceipt after a second.
void CustomerEngine::PrinterFailure(bool presenter)
{
    if (state != State::ReceiptPrinting)
        return;
    if (!presenter)
        LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("T"), QStringLiteral("2022"), QString());
    SetTimeout(State::NoReceipt, 1);
}
