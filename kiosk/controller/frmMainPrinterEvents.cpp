// The receipt printer's reports: a receipt delivered or taken moves the
// machine on, paper and printing faults are reported. A printer with a
// presenter (the serial printer's kind) reports through the mUserPrinter
// handlers, one without (the USB printer's kind) through mUserPrinterUsb.

#include "kiosk/controller/frmMain.h"

#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

bool isPrinterResetState(qint32 st)
{
    return st == 0 || st == 1 || st == 2 || st == 53 || st == 1001 || st == 1002;
}

QString withPrinterState(const QString &text, qint32 st)
{
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

const QString WaitingForCollection = QStringLiteral("Waiting for user to collect receipt..");

} // namespace

void frmMain::ReceiptDelivered(bool presenter)
{
    setBlnStartPrint(false);
    discardReceipt();
    switch (state) {
    case 35:
        SendTimeout(1018);
        break;
    case 45:
    case 55:
        if (presenter)
            frmLogger::instance().Info(WaitingForCollection);
        SetTimeout(1001, 3);
        break;
    case 1007:
        if (!presenter) {
            SendTimeout(1001);
        } else {
            frmLogger::instance().Info(WaitingForCollection);
            SetTimeout(1001, 3);
        }
        break;
    case 1009:
        SendTimeout(37);
        break;
    default:
        frmLogger::instance().Info(withPrinterState(QStringLiteral("Ticket Delivered in state #"), state));
        break;
    }
}

void frmMain::TicketTaken()
{
    if (state == 35)
        SendTimeout(1018);
    else
        frmLogger::instance().Info(withPrinterState(QStringLiteral("Ticket Taken in state #"), state));
}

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

void frmMain::mUserPrinter_Failure()
{
    if (state == 35)
        SetTimeout(36, 1);
}

void frmMain::mUserPrinterUsb_Failure()
{
    if (state != 35)
        return;
    LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("T"), QStringLiteral("2022"), QString());
    SetTimeout(36, 1);
}
