#include "kiosk/controller/engine/ScannerEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

bool ScannerEventAdapter::IsImageNotArrive() const
{
    return m_engine.IsImageNotArrive;
}

ScannerEvents::ImageNaming ScannerEventAdapter::imageNaming() const
{
    return { m_engine.deposit().tr.inttransno, m_engine.deposit().tr.strmachid };
}

void ScannerEventAdapter::mScanner_Ignored(const char *event)
{
    m_engine.ignoredScannerEvent(event);
}

void ScannerEventAdapter::mScanner_INCOMINGDOC(int id)
{
    m_engine.mScanner_INCOMINGDOC(id);
}

void ScannerEventAdapter::mScanner_EJLOWER(int id)
{
    m_engine.mScanner_EJLOWER(id);
}

void ScannerEventAdapter::mScanner_UPPERFREED(int id)
{
    m_engine.mScanner_UPPERFREED(id);
}

void ScannerEventAdapter::mScanner_LOWERFREED(int id)
{
    m_engine.mScanner_LOWERFREED(id);
}

void ScannerEventAdapter::mScanner_STORECAPTURE(int id)
{
    m_engine.mScanner_STORECAPTURE(id);
}

void ScannerEventAdapter::mScanner_EJSHORT(int id)
{
    m_engine.mScanner_EJSHORT(id);
}

void ScannerEventAdapter::mScanner_EJLONG(int id)
{
    m_engine.mScanner_EJLONG(id);
}

void ScannerEventAdapter::mScanner_EJGENERIC(int id)
{
    m_engine.mScanner_EJGENERIC(id);
}

void ScannerEventAdapter::mScanner_EJMISALIGNED(int id)
{
    m_engine.mScanner_EJMISALIGNED(id);
}

void ScannerEventAdapter::mScanner_EJDOUBLE(int id)
{
    m_engine.mScanner_EJDOUBLE(id);
}

void ScannerEventAdapter::mScanner_EJFOLDED(int id)
{
    m_engine.mScanner_EJFOLDED(id);
}

void ScannerEventAdapter::mScanner_USERMUSTRETRY(int id)
{
    m_engine.mScanner_USERMUSTRETRY(id);
}

void ScannerEventAdapter::mScanner_UNEXPECTEDDOCEJECT(int id)
{
    m_engine.mScanner_UNEXPECTEDDOCEJECT(id);
}

void ScannerEventAdapter::mScanner_STAPLE(int id)
{
    m_engine.mScanner_STAPLE(id);
}

void ScannerEventAdapter::mScanner_USERTOUTINSERT(int id)
{
    m_engine.mScanner_USERTOUTINSERT(id);
}

void ScannerEventAdapter::mScanner_USERTOUTDRAWU(int id)
{
    m_engine.mScanner_USERTOUTDRAWU(id);
}

void ScannerEventAdapter::mScanner_USERTOUTDRAWL(int id)
{
    m_engine.mScanner_USERTOUTDRAWL(id);
}

void ScannerEventAdapter::mScanner_AUTOFLUSH(int id)
{
    m_engine.mScanner_AUTOFLUSH(id);
}

void ScannerEventAdapter::mScanner_ALERTREMOVEBULK(int id)
{
    m_engine.mScanner_ALERTREMOVEBULK(id);
}

void ScannerEventAdapter::mScanner_ALERTPLACEBULK(int id)
{
    m_engine.mScanner_ALERTPLACEBULK(id);
}

void ScannerEventAdapter::mScanner_BULKINPLACE(int id)
{
    m_engine.mScanner_BULKINPLACE(id);
}

void ScannerEventAdapter::mScanner_BINSTATCHG(int id)
{
    m_engine.mScanner_BINSTATCHG(id);
}

void ScannerEventAdapter::mScanner_TRANSTIMEOUT(int id)
{
    m_engine.mScanner_TRANSTIMEOUT(id);
}

void ScannerEventAdapter::mScanner_LONGDOCTOLOWER(int id)
{
    m_engine.mScanner_LONGDOCTOLOWER(id);
}

void ScannerEventAdapter::mScanner_FSHTOBOX(int id)
{
    m_engine.mScanner_FSHTOBOX(id);
}

void ScannerEventAdapter::mScanner_FSHTOEND(int id)
{
    m_engine.mScanner_FSHTOEND(id);
}

void ScannerEventAdapter::mScanner_POCKETSTATUS(const QString &msg)
{
    m_engine.mScanner_POCKETSTATUS(msg);
}

void ScannerEventAdapter::mScanner_DEBUGEVT(const QString &msg)
{
    m_engine.mScanner_DEBUGEVT(msg);
}

void ScannerEventAdapter::mscanner_DSPFEJU(int id)
{
    m_engine.mscanner_DSPFEJU(id);
}

void ScannerEventAdapter::mscanner_DSPFEJL(int id)
{
    m_engine.mscanner_DSPFEJL(id);
}

void ScannerEventAdapter::mScanner_STAMPWARN(int id)
{
    m_engine.mScanner_STAMPWARN(id);
}

void ScannerEventAdapter::mScanner_MACHOK(int id)
{
    m_engine.mScanner_MACHOK(id);
}

void ScannerEventAdapter::mScanner_PRINTERWARN(int id)
{
    m_engine.mScanner_PRINTERWARN(id);
}

void ScannerEventAdapter::mScanner_PRINTERFAIL(int id)
{
    m_engine.mScanner_PRINTERFAIL(id);
}

void ScannerEventAdapter::mScanner_EndOfImageNotArrive()
{
    m_engine.mScanner_EndOfImageNotArrive();
}

void ScannerEventAdapter::mScanner_CodelineReady(const QString &strCodeLine)
{
    m_engine.mScanner_CodelineReady(strCodeLine);
}

void ScannerEventAdapter::mScanner_ESCROWREADY(int id)
{
    m_engine.mScanner_ESCROWREADY(id);
}

void ScannerEventAdapter::mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk)
{
    m_engine.mScanner_OnBoardImageReady(RootName, ScanOk);
}

void ScannerEventAdapter::mScanner_ImageReady(const QString &ImgF, const QString &ImgR)
{
    m_engine.mScanner_ImageReady(ImgF, ImgR);
}

void ScannerEventAdapter::mScanner_DOCDONE(int id)
{
    m_engine.mScanner_DOCDONE(id);
}

void ScannerEventAdapter::mScanner_EndOfProcessing()
{
    m_engine.mScanner_EndOfProcessing();
}

void ScannerEventAdapter::mScanner_JammedFailure(const QString &msg)
{
    m_engine.mScanner_JammedFailure(msg);
}

void ScannerEventAdapter::mScanner_Failure(const QString &msg)
{
    m_engine.mScanner_Failure(msg);
}

void ScannerEventAdapter::mScanner_Jam()
{
    m_engine.mScanner_Jam();
}

void ScannerEventAdapter::mScanner_FrontDithered(const QString &file)
{
    m_engine.mScanner_FrontDithered(file);
}
