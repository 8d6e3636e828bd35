/*
 * Receives what the cheque scanner reports and answers what it asks, on behalf of one customer
 * engine. It implements the whole ScannerEvents interface, so the scanner side needs to know that
 * interface alone and nothing of the engine. Control comes in through the overrides and works on
 * the engine through the one reference held here. The only state of its own is the set of report
 * names already met, which lasts as long as the object.
 */
#pragma once

#include "kiosk/controller/engine/ScannerEvents.h"

#include <QByteArray>
#include <QSet>

class CustomerEngine;

// The scanner's reports while the engine has the scanner up: the status and
// exception procedures are its own, the cheques themselves go on to the
// engine's cheque stage; the reports the kiosk does not use are noted once.
class ScannerEventAdapter : public ScannerEvents
{
public:
    // Keeps a reference and takes no ownership: the engine must outlive this object.
    explicit ScannerEventAdapter(CustomerEngine &engine) : m_engine(engine) { }

    // The two questions are const: the scanner pulls these answers when it needs them, while
    // everything below is pushed to the engine side.
    bool IsImageNotArrive() const override;
    ImageNaming imageNaming() const override;
    void mScanner_Ignored(const char *event) override;
    void mScanner_INCOMINGDOC(int id) override;
    void mScanner_EJLOWER(int id) override;
    void mScanner_UPPERFREED(int id) override;
    void mScanner_LOWERFREED(int id) override;
    void mScanner_STORECAPTURE(int id) override;
    void mScanner_EJSHORT(int id) override;
    void mScanner_EJLONG(int id) override;
    void mScanner_EJGENERIC(int id) override;
    void mScanner_EJMISALIGNED(int id) override;
    void mScanner_EJDOUBLE(int id) override;
    void mScanner_EJFOLDED(int id) override;
    void mScanner_USERMUSTRETRY(int id) override;
    void mScanner_UNEXPECTEDDOCEJECT(int id) override;
    void mScanner_STAPLE(int id) override;
    void mScanner_USERTOUTINSERT(int id) override;
    void mScanner_USERTOUTDRAWU(int id) override;
    void mScanner_USERTOUTDRAWL(int id) override;
    void mScanner_AUTOFLUSH(int id) override;
    void mScanner_ALERTREMOVEBULK(int id) override;
    void mScanner_ALERTPLACEBULK(int id) override;
    void mScanner_BULKINPLACE(int id) override;
    void mScanner_BINSTATCHG(int id) override;
    void mScanner_TRANSTIMEOUT(int id) override;
    void mScanner_LONGDOCTOLOWER(int id) override;
    void mScanner_FSHTOBOX(int id) override;
    void mScanner_FSHTOEND(int id) override;
    void mScanner_POCKETSTATUS(const QString &msg) override;
    void mScanner_DEBUGEVT(const QString &msg) override;
    void mscanner_DSPFEJU(int id) override;
    void mscanner_DSPFEJL(int id) override;
    void mScanner_STAMPWARN(int id) override;
    void mScanner_MACHOK(int id) override;
    void mScanner_PRINTERWARN(int id) override;
    void mScanner_PRINTERFAIL(int id) override;
    void mScanner_EndOfImageNotArrive() override;
    void mScanner_CodelineReady(const QString &strCodeLine) override;
    void mScanner_ESCROWREADY(int id) override;
    void mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk) override;
    void mScanner_ImageReady(const QString &ImgF, const QString &ImgR) override;
    void mScanner_DOCDONE(int id) override;
    void mScanner_EndOfProcessing() override;
    void mScanner_JammedFailure(const QString &msg) override;
    void mScanner_Failure(const QString &msg) override;
    void mScanner_Jam() override;
    void mScanner_FrontDithered(const QString &file) override;

private:
    // The returned-document events (stapled, short, long, ...), by name.
    void mScanner_DocumentReturned(const QString &event, int id);
    // Const, so building a line from an event and its id cannot change the adapter's set of names.
    QString scannerLine(const QString &event, int id) const;

    CustomerEngine &m_engine;
    // Compares names by their text, so the same name arriving from two different char pointers
    // counts as one.
    QSet<QByteArray> m_ignoredScannerEvents;
};
