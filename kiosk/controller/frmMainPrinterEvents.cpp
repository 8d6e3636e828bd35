// The receipt printer's reports: a receipt delivered or taken moves the
// machine on, paper and printing faults are reported. A printer with a
// presenter (the serial printer's kind) reports through the mUserPrinter
// handlers, one without (the USB printer's kind) through mUserPrinterUsb.

#include "kiosk/controller/CustomerState.h"
#include "kiosk/controller/frmMain.h"

#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Turns the receipt printer's reports into state changes and logged exceptions. The mUserPrinter
// and mUserPrinterUsb handlers mostly pass on to shared methods, and only delivery and failure
// differ between the two kinds. What a report does depends on the machine's current state: a
// report that belongs to the running print moves the machine on, and one that comes at another
// time is logged or dropped. Paper reports are logged in every state, with codes chosen by whether
// the state is one of those listed here.
bool isPrinterResetState(qint32 st)
{
    return st == State::Initial || st == State::WelcomeWithCardReader || st == State::WelcomeNoCardReader
           || st == State::OutOfService || st == State::ReturnToIdle || st == State::Advertisements;
}

// A number that is not negative gets a blank in the place of its sign: 7 gives "# 7" and -1 gives
// "#-1" after a text ending in "#".
QString withPrinterState(const QString &text, qint32 st)
{
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

const QString WaitingForCollection = QStringLiteral("Waiting for user to collect receipt..");

} // namespace

// The print flag and the receipt are cleared before the state is looked at, so this happens even
// when the report arrives in a state that has no case of its own.
void frmMain::ReceiptDelivered(bool presenter)
{
    setBlnStartPrint(false);
    discardReceipt();
    switch (state) {
    case State::ReceiptPrinting:
        SendTimeout(State::ReceiptTaken);
        break;
    case State::CardExpired:
    case State::CardRetained:
        if (presenter)
            frmLogger::instance().Info(WaitingForCollection);
        SetTimeout(State::ReturnToIdle, 3);
        break;
    // With a presenter the customer still has to collect the slip, so the return to idle is
    // delayed; without one it is sent at once.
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

// The machine moves on only while it is still in ReceiptPrinting. If the delivery report has
// already moved it, this one leaves just a log line.
void frmMain::TicketTaken()
{
    if (state == State::ReceiptPrinting)
        SendTimeout(State::ReceiptTaken);
    else
        frmLogger::instance().Info(withPrinterState(QStringLiteral("Ticket Taken in state #"), state));
}

// Here both the exception type and the letter after it follow the state, whereas PaperEnd varies
// only the letter.
void frmMain::NearPaperEnd()
{
    if (isPrinterResetState(state))
        LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2118"), QString());
    else
        LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2118"), QString());
}

void frmMain::PaperEnd()
{
    LogException(m_deposit, QStringLiteral("OEX"),
                 isPrinterResetState(state) ? QStringLiteral("H") : QStringLiteral("T"), QStringLiteral("2047"),
                 QString());
}

void frmMain::mUserPrinter_ReceiptDelivered()
{
    ReceiptDelivered(true);
}

void frmMain::mUserPrinterUsb_ReceiptDelivered()
{
    ReceiptDelivered(false);
}

void frmMain::mUserPrinter_TicketTaken()
{
    TicketTaken();
}

void frmMain::mUserPrinterUsb_TicketTaken()
{
    TicketTaken();
}

void frmMain::mUserPrinter_NearPaperEnd()
{
    NearPaperEnd();
}

void frmMain::mUserPrinterUsb_NearPaperEnd()
{
    NearPaperEnd();
}

void frmMain::mUserPrinter_PaperEnd()
{
    PaperEnd();
}

void frmMain::mUserPrinterUsb_PaperEnd()
{
    PaperEnd();
}

// Outside ReceiptPrinting the failure has no effect. This kind logs no exception here, while the
// USB handler logs one before setting the same timeout.
void frmMain::mUserPrinter_Failure()
{
    if (state == State::ReceiptPrinting)
        SetTimeout(State::NoReceipt, 1);
}

void frmMain::mUserPrinterUsb_Failure()
{
    if (state != State::ReceiptPrinting)
        return;
    LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("T"), QStringLiteral("2022"), QString());
    SetTimeout(State::NoReceipt, 1);
}
