// The receipt printer's reports: a receipt delivered or taken moves the
// machine on, paper and printing faults are reported. A printer with a
// presenter (the serial printer's kind, mUserPrinter_*) and one without (the
// USB printer's kind, mUserPrinterUsb_*) differ where these take the kind.

#include "kiosk/controller/engine/ReceiptPrinterEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"

#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Tells the paper reports which severity to log. For these six states they use "H", and for the
// others, ReceiptPrinting among them, they use "T".
bool isPrinterResetState(CustomerState st)
{
    return st == CustomerState::Initial || st == CustomerState::WelcomeWithCardReader
        || st == CustomerState::WelcomeNoCardReader || st == CustomerState::OutOfService
        || st == CustomerState::ReturnToIdle || st == CustomerState::Advertisements;
}

// Puts a blank before a number of 0 or above, while a negative number's minus sign takes that
// place: 7 after "state #" gives "state # 7", and -1 gives "state #-1".
QString withPrinterState(const QString &text, CustomerState state)
{
    const qint32 st = stateNumber(state);
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

const QString WaitingForCollection = QStringLiteral("Waiting for user to collect receipt..");

using Procedure = void (ReceiptPrinterEventAdapter::*)(bool presenter);

// Each report, to the procedure that takes it; the procedure is told the
// printer's kind, with a presenter (the serial printer's mUserPrinter_*
// reports) or without one (the USB printer's mUserPrinterUsb_*).
struct PrinterEventRow
{
    ReceiptPrinterEvents::Event event;
    // A member pointer, so the row holds no object; receiptPrinterEvent calls it on itself.
    Procedure procedure;
};

// The order of the rows does not matter, since the lookup compares every one. A new Event value
// needs a row here, or its report is dropped without a log line.
const PrinterEventRow PrinterEventRows[] = {
    { ReceiptPrinterEvents::Event::ReceiptDelivered,
        &ReceiptPrinterEventAdapter::ReceiptDelivered },
    { ReceiptPrinterEvents::Event::TicketTaken, &ReceiptPrinterEventAdapter::TicketTaken },
    { ReceiptPrinterEvents::Event::NearPaperEnd, &ReceiptPrinterEventAdapter::NearPaperEnd },
    { ReceiptPrinterEvents::Event::PaperEnd, &ReceiptPrinterEventAdapter::PaperEnd },
    { ReceiptPrinterEvents::Event::Failure, &ReceiptPrinterEventAdapter::PrinterFailure },
};

} // namespace

// The state at the moment of delivery decides the next one; the printer's kind matters only in the
// card states.
void ReceiptPrinterEventAdapter::ReceiptDelivered(bool presenter)
{
    // The print release and the receipt are dropped before the state is looked at, so this also
    // happens for a delivery in a state the switch does not name.
    m_engine.setBlnStartPrint(false);
    m_engine.session().discardReceipt();
    switch (m_engine.machine().state) {
    case CustomerState::ReceiptPrinting:
        m_engine.SendTimeout(CustomerState::ReceiptTaken);
        break;
    case CustomerState::CardExpired:
    case CustomerState::CardRetained:
        // Both kinds go back to idle with the same time-out here; the kind decides only whether
        // the wait for collection is logged.
        if (presenter)
            frmLogger::instance().Info(WaitingForCollection);
        m_engine.SetTimeout(CustomerState::ReturnToIdle, 3);
        break;
    case CustomerState::CardNotTaken:
        // Without a presenter there is no ticket waiting to be collected, so the return to idle is
        // sent without the time of 3 that the other kind gets.
        if (!presenter) {
            m_engine.SendTimeout(CustomerState::ReturnToIdle);
        } else {
            frmLogger::instance().Info(WaitingForCollection);
            m_engine.SetTimeout(CustomerState::ReturnToIdle, 3);
        }
        break;
    case CustomerState::HostRejectClosed:
        m_engine.SendTimeout(CustomerState::TransactionCancelled);
        break;
    default:
        // Here the report is only logged and the state stays as it is.
        frmLogger::instance().Info(withPrinterState(
            QStringLiteral("Ticket Delivered in state #"), m_engine.machine().state));
        break;
    }
}

// Asks for the same step as a delivery during ReceiptPrinting. Once the machine has left that
// state, the report is only logged, so the step is not asked for twice.
void ReceiptPrinterEventAdapter::TicketTaken(bool)
{
    if (m_engine.machine().state == CustomerState::ReceiptPrinting)
        m_engine.SendTimeout(CustomerState::ReceiptTaken);
    else
        frmLogger::instance().Info(
            withPrinterState(QStringLiteral("Ticket Taken in state #"), m_engine.machine().state));
}

// Both the message type and the severity follow the state here: OEX with H in a reset state, AEX
// with T otherwise, under the same code.
void ReceiptPrinterEventAdapter::NearPaperEnd(bool)
{
    if (isPrinterResetState(m_engine.machine().state))
        LogException(m_engine.deposit(), QStringLiteral("OEX"), QStringLiteral("H"),
            QStringLiteral("2118"), QString());
    else
        LogException(m_engine.deposit(), QStringLiteral("AEX"), QStringLiteral("T"),
            QStringLiteral("2118"), QString());
}

// Unlike the near-end report, the type stays OEX in every state and only the severity changes.
void ReceiptPrinterEventAdapter::PaperEnd(bool)
{
    LogException(m_engine.deposit(), QStringLiteral("OEX"),
        isPrinterResetState(m_engine.machine().state) ? QStringLiteral("H") : QStringLiteral("T"),
        QStringLiteral("2047"), QString());
}

void ReceiptPrinterEventAdapter::PrinterFailure(bool presenter)
{
    // A failure outside ReceiptPrinting leaves no trace here: no exception, no log line and no
    // change of state.
    if (m_engine.machine().state != CustomerState::ReceiptPrinting)
        return;
    // Only the kind without a presenter has its exception logged here; both kinds go on to
    // NoReceipt.
    if (!presenter)
        LogException(m_engine.deposit(), QStringLiteral("OEX"), QStringLiteral("T"),
            QStringLiteral("2022"), QString());
    m_engine.SetTimeout(CustomerState::NoReceipt, 1);
}

void ReceiptPrinterEventAdapter::receiptPrinterEvent(Event event)
{
    // The kind is asked anew at each report, because the model in use can be changed at a
    // bring-up.
    const bool presenter = m_engine.receiptPrinter().hasPresenter();
    for (const PrinterEventRow &row : PrinterEventRows)
        if (row.event == event)
            (this->*row.procedure)(presenter);
}
