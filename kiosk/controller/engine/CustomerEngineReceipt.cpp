// The deposit's receipt on the controller's side: its head as the road to
// the receipt decided it, its cut, its pictures and its language as the
// deposit goes, and the receipt built from the deposit once and handed to
// the receipt printer in use when it is released.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/DepositReceipt.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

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
