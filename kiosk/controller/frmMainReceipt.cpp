// The deposit's receipt on the controller's side: its head as the road to
// the receipt decided it, its cut, its pictures and its language as the
// deposit goes, and the receipt built from the deposit once and handed to
// the receipt printer in use when it is released.

#include "kiosk/controller/frmMain.h"

#include "kiosk/controller/DepositReceipt.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

ReceiptPrinter &frmMain::receiptPrinter() const
{
    return ReceiptPrinters::instance().inUse();
}

bool frmMain::ReceiptPrinterWorking() const
{
    return receiptPrinter().working();
}

void frmMain::recordReceiptHead(const QString &accNo, const QString &acctName, const QString &custRef,
                                const QString &bankRef)
{
    m_deposit.receiptHead = ReceiptHead { accNo, acctName, custRef, bankRef, Clock::instance().now() };
}

void frmMain::PrintHeadOnPrinterInUse(const QString &accNo, const QString &custRef, const QString &bankRef)
{
    recordReceiptHead(accNo, QString(), custRef, bankRef);
}

void frmMain::PrintFailureReceiptHead()
{
    const TransHeadRecord &tr = m_deposit.tr;
    PrintHeadOnPrinterInUse(FormatAccNo(tr.straccno, tr.lngacctype,
                                        tr.blncardaccess ? QStringLiteral("True") : QStringLiteral("False")),
                            tr.strrefno, tr.strmachid);
}

// A printer that cannot print now gets no cut: what it never printed needs
// none.
void frmMain::recordReceiptCut(int documents)
{
    if (receiptPrinter().working())
        m_deposit.receiptCut = documents;
}

ReceiptSituation frmMain::receiptSituation() const
{
    ReceiptSituation situation;
    situation.previousState = PrevState;
    situation.retainedDocuments = RetainedDoc;
    situation.customerLanguage = frmBScreen::instance().CurrLang;
    situation.holderName = CardInfo.HolderName;
    situation.cutOffHour = gSettings.CutOffHour;
    situation.cutOffMinute = gSettings.CutOffMinute;
    return situation;
}

void frmMain::printDepositReceipt()
{
    receiptPrinter().printReceipt(DepositReceipt(m_deposit, receiptSituation()));
    setBlnStartPrint(true);
}

void frmMain::discardReceipt()
{
    receiptPrinter().flush();
    DiscardReceipt(m_deposit);
}

void frmMain::setReceiptLanguage()
{
    m_deposit.receiptLanguage = frmBScreen::instance().CurrLang == 2 ? 2 : 1;
}

void frmMain::mScanner_FrontDithered(const QString &file)
{
    m_deposit.receiptPictures.append(file);
    receiptPrinter().pictureTaken(file);
}

void frmMain::bindReceiptPrinter()
{
    ReceiptPrinters &printers = ReceiptPrinters::instance();
    printers.setPrintRelease(&printRelease);
    // A printer with a presenter reports as the serial printer does, one
    // without as the USB printer does.
    const auto byKind = [this](void (frmMain::*withPresenter)(), void (frmMain::*withoutPresenter)()) {
        return [this, withPresenter, withoutPresenter] {
            (this->*(receiptPrinter().hasPresenter() ? withPresenter : withoutPresenter))();
        };
    };
    connect(&printers, &ReceiptPrinters::Failure, this,
            byKind(&frmMain::mUserPrinter_Failure, &frmMain::mUserPrinterUsb_Failure));
    connect(&printers, &ReceiptPrinters::NearPaperEnd, this,
            byKind(&frmMain::mUserPrinter_NearPaperEnd, &frmMain::mUserPrinterUsb_NearPaperEnd));
    connect(&printers, &ReceiptPrinters::PaperEnd, this,
            byKind(&frmMain::mUserPrinter_PaperEnd, &frmMain::mUserPrinterUsb_PaperEnd));
    connect(&printers, &ReceiptPrinters::ReceiptDelivered, this,
            byKind(&frmMain::mUserPrinter_ReceiptDelivered, &frmMain::mUserPrinterUsb_ReceiptDelivered));
    connect(&printers, &ReceiptPrinters::TicketTaken, this,
            byKind(&frmMain::mUserPrinter_TicketTaken, &frmMain::mUserPrinterUsb_TicketTaken));
}
