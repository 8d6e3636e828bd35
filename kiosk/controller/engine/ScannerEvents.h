#pragma once

#include <QString>

// What the cheque scanner reports to the engine while the engine has it up,
// one procedure per report the engine acts on, under the procedure's own
// name. The reports the engine does not act on come as one call with their
// name. The scanner also asks the engine two things: whether an image wait
// ran out, and the transaction that names the next document.
class ScannerEvents
{
public:
    virtual ~ScannerEvents() = default;

    // The transaction whose documents the scanner names.
    struct ImageNaming
    {
        int transNo = 0;
        QString machineId;
    };
    virtual bool IsImageNotArrive() const = 0;
    virtual ImageNaming imageNaming() const = 0;

    // A report the kiosk does not use: its name.
    virtual void mScanner_Ignored(const char *event) = 0;

    // Documents coming in and going back, the slots and the pockets.
    virtual void mScanner_INCOMINGDOC(int id) = 0;
    virtual void mScanner_EJLOWER(int id) = 0;
    virtual void mScanner_UPPERFREED(int id) = 0;
    virtual void mScanner_LOWERFREED(int id) = 0;
    virtual void mScanner_STORECAPTURE(int id) = 0;
    virtual void mScanner_EJSHORT(int id) = 0;
    virtual void mScanner_EJLONG(int id) = 0;
    virtual void mScanner_EJGENERIC(int id) = 0;
    virtual void mScanner_EJMISALIGNED(int id) = 0;
    virtual void mScanner_EJDOUBLE(int id) = 0;
    virtual void mScanner_EJFOLDED(int id) = 0;
    virtual void mScanner_USERMUSTRETRY(int id) = 0;
    virtual void mScanner_UNEXPECTEDDOCEJECT(int id) = 0;
    virtual void mScanner_STAPLE(int id) = 0;
    virtual void mScanner_USERTOUTINSERT(int id) = 0;
    virtual void mScanner_USERTOUTDRAWU(int id) = 0;
    virtual void mScanner_USERTOUTDRAWL(int id) = 0;
    virtual void mScanner_AUTOFLUSH(int id) = 0;
    virtual void mScanner_ALERTREMOVEBULK(int id) = 0;
    virtual void mScanner_ALERTPLACEBULK(int id) = 0;
    virtual void mScanner_BULKINPLACE(int id) = 0;
    virtual void mScanner_BINSTATCHG(int id) = 0;
    virtual void mScanner_TRANSTIMEOUT(int id) = 0;
    virtual void mScanner_LONGDOCTOLOWER(int id) = 0;
    virtual void mScanner_FSHTOBOX(int id) = 0;
    virtual void mScanner_FSHTOEND(int id) = 0;
    virtual void mScanner_POCKETSTATUS(const QString &msg) = 0;
    // The scanner's state: diagnostics, the image module, the endorsement
    // printer and stamp, ready again, and an image that did not come.
    virtual void mScanner_DEBUGEVT(const QString &msg) = 0;
    virtual void mscanner_DSPFEJU(int id) = 0;
    virtual void mscanner_DSPFEJL(int id) = 0;
    virtual void mScanner_STAMPWARN(int id) = 0;
    virtual void mScanner_MACHOK(int id) = 0;
    virtual void mScanner_PRINTERWARN(int id) = 0;
    virtual void mScanner_PRINTERFAIL(int id) = 0;
    virtual void mScanner_EndOfImageNotArrive() = 0;
    // The cheques: code line, images, the document done, the end of a batch,
    // jams and failures, and the dithered front picture for the receipt.
    virtual void mScanner_CodelineReady(const QString &strCodeLine) = 0;
    virtual void mScanner_ESCROWREADY(int id) = 0;
    virtual void mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk) = 0;
    virtual void mScanner_ImageReady(const QString &ImgF, const QString &ImgR) = 0;
    virtual void mScanner_DOCDONE(int id) = 0;
    virtual void mScanner_EndOfProcessing() = 0;
    virtual void mScanner_JammedFailure(const QString &msg) = 0;
    virtual void mScanner_Failure(const QString &msg) = 0;
    virtual void mScanner_Jam() = 0;
    virtual void mScanner_FrontDithered(const QString &file) = 0;
};
