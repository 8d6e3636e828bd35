// The deposit's receipt on the controller's side: its head as the road to
// the receipt decided it, its cut, its pictures and its language as the
// deposit goes, and the receipt built from the deposit once and handed to
// the receipt printer in use when it is released.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/DepositReceipt.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

ReceiptPrinter &CustomerEngine::receiptPrinter() const
{
    return ReceiptPrinters::instance().inUse();
}

bool CustomerEngine::ReceiptPrinterWorking() const
{
    return receiptPrinter().working();
}

void CustomerEngine::recordReceiptHead(const QString &accNo, const QString &acctName, const QString &custRef,
                                const QString &bankRef)
{
    m_deposit.receiptHead = ReceiptHead { accNo, acctName, custRef, bankRef, Clock::instance().now() };
}

void CustomerEngine::PrintHeadOnPrinterInUse(const QString &accNo, const QString &custRef, const QString &bankRef)
{
    recordReceiptHead(accNo, QString(), custRef, bankRef);
}

void CustomerEngine::PrintFailureReceiptHead()
{
    const TransHeadRecord &tr = m_deposit.tr;
    PrintHeadOnPrinterInUse(FormatAccNo(tr.straccno, tr.lngacctype), tr.strrefno, tr.strmachid);
}

// A printer that cannot print now gets no cut: what it never printed needs
// none.
void CustomerEngine::recordReceiptCut(int documents)
{
    if (receiptPrinter().working())
        m_deposit.receiptCut = documents;
}

ReceiptSituation CustomerEngine::receiptSituation() const
{
    ReceiptSituation situation;
    situation.previousState = PrevState;
    situation.retainedDocuments = RetainedDoc;
    situation.customerLanguage = screen().currentLanguage();
    situation.holderName = CardInfo.HolderName;
    situation.cutOffHour = gSettings.CutOffHour;
    situation.cutOffMinute = gSettings.CutOffMinute;
    return situation;
}

void CustomerEngine::printDepositReceipt()
{
    receiptPrinter().printReceipt(DepositReceipt(m_deposit, receiptSituation()));
    setBlnStartPrint(true);
}

void CustomerEngine::discardReceipt()
{
    receiptPrinter().flush();
    DiscardReceipt(m_deposit);
}

void CustomerEngine::setReceiptLanguage()
{
    m_deposit.receiptLanguage = screen().currentLanguage() == 2 ? 2 : 1;
}

void CustomerEngine::mScanner_FrontDithered(const QString &file)
{
    m_deposit.receiptPictures.append(file);
    receiptPrinter().pictureTaken(file);
}

void CustomerEngine::bindReceiptPrinter()
{
    ReceiptPrinters &printers = ReceiptPrinters::instance();
    printers.setPrintRelease(&printRelease);
    // A printer with a presenter reports as the serial printer does, one
    // without as the USB printer does.
    const auto byKind = [this](void (CustomerEngine::*withPresenter)(), void (CustomerEngine::*withoutPresenter)()) {
        return [this, withPresenter, withoutPresenter] {
            (this->*(receiptPrinter().hasPresenter() ? withPresenter : withoutPresenter))();
        };
    };
    connect(&printers, &ReceiptPrinters::Failure, this,
            byKind(&CustomerEngine::mUserPrinter_Failure, &CustomerEngine::mUserPrinterUsb_Failure));
    connect(&printers, &ReceiptPrinters::NearPaperEnd, this,
            byKind(&CustomerEngine::mUserPrinter_NearPaperEnd, &CustomerEngine::mUserPrinterUsb_NearPaperEnd));
    connect(&printers, &ReceiptPrinters::PaperEnd, this,
            byKind(&CustomerEngine::mUserPrinter_PaperEnd, &CustomerEngine::mUserPrinterUsb_PaperEnd));
    connect(&printers, &ReceiptPrinters::ReceiptDelivered, this,
            byKind(&CustomerEngine::mUserPrinter_ReceiptDelivered, &CustomerEngine::mUserPrinterUsb_ReceiptDelivered));
    connect(&printers, &ReceiptPrinters::TicketTaken, this,
            byKind(&CustomerEngine::mUserPrinter_TicketTaken, &CustomerEngine::mUserPrinterUsb_TicketTaken));
}
