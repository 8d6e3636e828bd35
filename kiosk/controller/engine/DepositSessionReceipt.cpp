// The deposit's receipt on the controller's side: its head as the road to
// the receipt decided it, its cut, its pictures and its language as the
// deposit goes, and the receipt built from the deposit once and handed to
// the receipt printer in use when it is released.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/DepositReceipt.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

bool DepositSession::ReceiptPrinterWorking() const
{
    return m_engine.receiptPrinter().working();
}

void DepositSession::recordReceiptHead(
    const QString &accNo, const QString &acctName, const QString &custRef, const QString &bankRef)
{
    m_deposit.receiptHead
        = ReceiptHead { accNo, acctName, custRef, bankRef, Clock::instance().now() };
}

void DepositSession::PrintHeadOnPrinterInUse(
    const QString &accNo, const QString &custRef, const QString &bankRef)
{
    recordReceiptHead(accNo, QString(), custRef, bankRef);
}

void DepositSession::PrintFailureReceiptHead()
{
    const TransHeadRecord &tr = m_deposit.tr;
    PrintHeadOnPrinterInUse(FormatAccNo(tr.straccno, tr.lngacctype), tr.strrefno, tr.strmachid);
}

// A printer that cannot print now gets no cut: what it never printed needs
// none.
void DepositSession::recordReceiptCut(int documents)
{
    if (m_engine.receiptPrinter().working())
        m_deposit.receiptCut = documents;
}

ReceiptSituation DepositSession::receiptSituation() const
{
    ReceiptSituation situation;
    situation.previousState = m_engine.machine().PrevState;
    situation.retainedDocuments = RetainedDoc;
    situation.customerLanguage = m_engine.screen().currentLanguage();
    situation.holderName = CardInfo.HolderName;
    situation.cutOffHour = m_engine.site().settings.CutOffHour;
    situation.cutOffMinute = m_engine.site().settings.CutOffMinute;
    return situation;
}

void DepositSession::printDepositReceipt()
{
    m_engine.receiptPrinter().printReceipt(DepositReceipt(m_deposit, receiptSituation()));
    m_engine.setBlnStartPrint(true);
}

void DepositSession::discardReceipt()
{
    m_engine.receiptPrinter().flush();
    DiscardReceipt(m_deposit);
}

void DepositSession::setReceiptLanguage()
{
    m_deposit.receiptLanguage = m_engine.screen().currentLanguage() == 2 ? 2 : 1;
}

void DepositSession::mScanner_FrontDithered(const QString &file)
{
    m_deposit.receiptPictures.append(file);
    m_engine.receiptPrinter().pictureTaken(file);
}
