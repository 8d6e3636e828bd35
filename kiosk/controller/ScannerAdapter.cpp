/*
 * Joins the engine to the scanner object in both directions. Engine calls are handed straight on
 * to the scanner, with no state kept here. In the other direction, listen() connects the scanner's
 * signals to one ScannerEvents object, mostly from two tables: one for reports that have a handler
 * of their own, one for reports that are only named as ignored. Two questions the scanner asks,
 * which need an answer, are set as callbacks instead of connections. The list of connections is
 * the only thing the adapter must keep, so that a later listen() can undo the earlier one.
 */
#include "kiosk/controller/ScannerAdapter.h"

#include "kiosk/controller/engine/ScannerEvents.h"
#include "kiosk/devices/scanner/frmScanner.h"

namespace {

// The scanner's reports of a document that the engine acts on.
struct DocumentReport
{
    // Both sides must take a single int, so only signals of that shape fit this table. Signals
    // with text, several arguments or none are connected one by one at the end of listen().
    void (frmScanner::*signal)(int);
    void (ScannerEvents::*procedure)(int);
};

// One row is enough to route a report. A signal listed twice would run its handler twice for each
// report, and one left out of both tables and of the list in listen() would reach the engine in no
// form.
const DocumentReport DocumentReports[] = {
    { &frmScanner::INCOMINGDOC, &ScannerEvents::mScanner_INCOMINGDOC },
    { &frmScanner::EJLOWER, &ScannerEvents::mScanner_EJLOWER },
    { &frmScanner::UPPERFREED, &ScannerEvents::mScanner_UPPERFREED },
    { &frmScanner::LOWERFREED, &ScannerEvents::mScanner_LOWERFREED },
    { &frmScanner::STORECAPTURE, &ScannerEvents::mScanner_STORECAPTURE },
    { &frmScanner::EJSHORT, &ScannerEvents::mScanner_EJSHORT },
    { &frmScanner::EJLONG, &ScannerEvents::mScanner_EJLONG },
    { &frmScanner::EJGENERIC, &ScannerEvents::mScanner_EJGENERIC },
    { &frmScanner::EJMISALIGNED, &ScannerEvents::mScanner_EJMISALIGNED },
    { &frmScanner::EJDOUBLE, &ScannerEvents::mScanner_EJDOUBLE },
    { &frmScanner::EJFOLDED, &ScannerEvents::mScanner_EJFOLDED },
    { &frmScanner::USERMUSTRETRY, &ScannerEvents::mScanner_USERMUSTRETRY },
    { &frmScanner::UNEXPECTEDDOCEJECT, &ScannerEvents::mScanner_UNEXPECTEDDOCEJECT },
    { &frmScanner::STAPLE, &ScannerEvents::mScanner_STAPLE },
    { &frmScanner::USERTOUTINSERT, &ScannerEvents::mScanner_USERTOUTINSERT },
    { &frmScanner::USERTOUTDRAWU, &ScannerEvents::mScanner_USERTOUTDRAWU },
    { &frmScanner::USERTOUTDRAWL, &ScannerEvents::mScanner_USERTOUTDRAWL },
    { &frmScanner::AUTOFLUSH, &ScannerEvents::mScanner_AUTOFLUSH },
    { &frmScanner::ALERTREMOVEBULK, &ScannerEvents::mScanner_ALERTREMOVEBULK },
    { &frmScanner::ALERTPLACEBULK, &ScannerEvents::mScanner_ALERTPLACEBULK },
    { &frmScanner::BULKINPLACE, &ScannerEvents::mScanner_BULKINPLACE },
    { &frmScanner::BINSTATCHG, &ScannerEvents::mScanner_BINSTATCHG },
    { &frmScanner::TRANSTIMEOUT, &ScannerEvents::mScanner_TRANSTIMEOUT },
    { &frmScanner::LONGDOCTOLOWER, &ScannerEvents::mScanner_LONGDOCTOLOWER },
    { &frmScanner::FSHTOBOX, &ScannerEvents::mScanner_FSHTOBOX },
    { &frmScanner::FSHTOEND, &ScannerEvents::mScanner_FSHTOEND },
    { &frmScanner::DSPFEJU, &ScannerEvents::mscanner_DSPFEJU },
    { &frmScanner::DSPFEJL, &ScannerEvents::mscanner_DSPFEJL },
    { &frmScanner::STAMPWARN, &ScannerEvents::mScanner_STAMPWARN },
    { &frmScanner::MACHOK, &ScannerEvents::mScanner_MACHOK },
    { &frmScanner::PRINTERWARN, &ScannerEvents::mScanner_PRINTERWARN },
    { &frmScanner::PRINTERFAIL, &ScannerEvents::mScanner_PRINTERFAIL },
    { &frmScanner::ESCROWREADY, &ScannerEvents::mScanner_ESCROWREADY },
    { &frmScanner::DOCDONE, &ScannerEvents::mScanner_DOCDONE },
};

// The reports the kiosk does not use; the scanner object raises them for its
// other holders (the diagnostics).
struct UnusedReport
{
    // The int is part of the type because the signal has it, although listen() drops the value for
    // these reports.
    void (frmScanner::*signal)(int);
    // Must point to text that lasts as long as the connections, since the lambda in listen() keeps
    // the pointer and not a copy. The string literals in the table do.
    const char *name;
};

const UnusedReport UnusedReports[] = {
    { &frmScanner::EJUPPER, "EJUPPER" },
    { &frmScanner::CAPTUREINTRPT, "CAPTUREINTRPT" },
    { &frmScanner::HALLEJFAIL, "HALLEJFAIL" },
    { &frmScanner::EJLOWERFAIL, "EJLOWERFAIL" },
    { &frmScanner::ESCROWFAIL, "ESCROWFAIL" },
    { &frmScanner::CAPTUREFAIL, "CAPTUREFAIL" },
    { &frmScanner::BADBULKALIGN, "BADBULKALIGN" },
    { &frmScanner::FORCEDDEST, "FORCEDDEST" },
    { &frmScanner::DOCFEEDRETRYEX, "DOCFEEDRETRYEX" },
    { &frmScanner::DOCABORTED, "DOCABORTED" },
    { &frmScanner::MANCHQNOTALG, "MANCHQNOTALG" },
    { &frmScanner::DSPRST, "DSPRST" },
    { &frmScanner::OVERFLUSH, "OVERFLUSH" },
};

} // namespace

// Only the reference is stored. Nothing is connected until listen() is given an events object.
ScannerAdapter::ScannerAdapter(frmScanner &scanner, QObject *parent) : QObject(parent), m_scanner(scanner) { }

ScannerAdapter::~ScannerAdapter()
{
    // The scanner object is not owned and may live on, so its two callbacks must not keep pointing
    // at the engine's events. This also means that the scanner has to outlive the adapter, as it
    // is written to here.
    listen(nullptr);
}

// Replaces the listener. The old connections go first in every case, so calling it again, even
// with the same object, does not deliver a report twice. The events pointer is captured as it is
// and not owned: the caller must pass nullptr, or another listener, before that object is
// destroyed.
void ScannerAdapter::listen(ScannerEvents *events)
{
    // The const view keeps the loop from detaching Qt's implicitly shared list, which would copy
    // it only to read it.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Callbacks are not connections, so disconnecting does not remove them and they have to be
    // emptied separately. When a new listener is given they are simply overwritten below.
    if (!events) {
        m_scanner.IsImageNotArrive = nullptr;
        m_scanner.imageNaming = nullptr;
        return;
    }
    // The scanner needs a return value here, so this is a direct call into the engine and not a
    // signal.
    m_scanner.IsImageNotArrive = [events] { return events->IsImageNotArrive(); };
    // The engine and the scanner each have their own ImageNaming type. The values are copied
    // across on each request, so the scanner gets the transaction number as it is at that moment.
    m_scanner.imageNaming = [events] {
        const ScannerEvents::ImageNaming naming = events->imageNaming();
        return frmScanner::ImageNaming { naming.transNo, naming.machineId };
    };
    frmScanner *s = &m_scanner;
    for (const DocumentReport &report : DocumentReports) {
        const auto procedure = report.procedure;
        // With this as the context object, Qt drops the connection when the adapter is destroyed
        // and runs the lambda in the adapter's thread. For example, EJDOUBLE raised with 7 calls
        // events->mScanner_EJDOUBLE(7).
        m_connections << connect(s, report.signal, this, [events, procedure](int id) { (events->*procedure)(id); });
    }
    for (const UnusedReport &report : UnusedReports) {
        const char *name = report.name;
        // The number is left out and only the name goes on: DSPRST raised with 4 becomes
        // mScanner_Ignored("DSPRST").
        m_connections << connect(s, report.signal, this, [events, name](int) { events->mScanner_Ignored(name); });
    }
    // These signals do not carry exactly one int, so they do not fit the tables. Each is still
    // added to m_connections, because a connection missing from that list would survive the next
    // listen() and keep calling the old events object.
    m_connections
        << connect(s, &frmScanner::ScanFailed, this, [events] { events->mScanner_Ignored("ScanFailed"); })
        << connect(s, &frmScanner::DEBUGEVT, this, [events](const QString &msg) { events->mScanner_DEBUGEVT(msg); })
        << connect(s, &frmScanner::POCKETSTATUS, this,
                   [events](const QString &msg) { events->mScanner_POCKETSTATUS(msg); })
        << connect(s, &frmScanner::EndOfImageNotArrive, this, [events] { events->mScanner_EndOfImageNotArrive(); })
        << connect(s, &frmScanner::CodelineReady, this,
                   [events](const QString &line) { events->mScanner_CodelineReady(line); })
        << connect(s, &frmScanner::OnBoardImageReady, this,
                   [events](const QString &root, bool ok) { events->mScanner_OnBoardImageReady(root, ok); })
        << connect(s, &frmScanner::ImageReady, this,
                   [events](const QString &front, const QString &rear) { events->mScanner_ImageReady(front, rear); })
        << connect(s, &frmScanner::EndOfProcessing, this, [events] { events->mScanner_EndOfProcessing(); })
        << connect(s, &frmScanner::JammedFailure, this,
                   [events](const QString &msg) { events->mScanner_JammedFailure(msg); })
        << connect(s, &frmScanner::Failure, this, [events](const QString &msg) { events->mScanner_Failure(msg); })
        << connect(s, &frmScanner::Jam, this, [events] { events->mScanner_Jam(); })
        // Each cheque's dithered front image goes on the customer's receipt.
        << connect(s, &frmScanner::FrontDithered, this,
                   [events](const QString &file) { events->mScanner_FrontDithered(file); });
}

bool ScannerAdapter::init(bool useRS232)
{
    return m_scanner.init(useRS232);
}

void ScannerAdapter::DeviceClose()
{
    m_scanner.DeviceClose();
}

void ScannerAdapter::setDitherWidth(int dots)
{
    m_scanner.setDitherWidth(dots);
}

void ScannerAdapter::SetTimeouts(const SystemTimerSeconds &timers)
{
    m_scanner.SetTimeouts(timers);
}

void ScannerAdapter::Stamp()
{
    m_scanner.Stamp();
}

void ScannerAdapter::QueryStatus()
{
    m_scanner.QueryStatus();
}

void ScannerAdapter::PocketQuery()
{
    m_scanner.PocketQuery();
}

void ScannerAdapter::OpenGate(int DocToPeel)
{
    m_scanner.OpenGate(DocToPeel);
}

void ScannerAdapter::CloseGate()
{
    m_scanner.CloseGate();
}

void ScannerAdapter::ResetCount()
{
    m_scanner.ResetCount();
}

void ScannerAdapter::Flush()
{
    m_scanner.Flush();
}

void ScannerAdapter::Park()
{
    m_scanner.Park();
}

void ScannerAdapter::Sort(int bin)
{
    m_scanner.Sort(bin);
}

void ScannerAdapter::SortRejectedCodeline()
{
    m_scanner.SortRejectedCodeline();
}

void ScannerAdapter::TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3,
                                const QString &ptext4, const QString &ptext5)
{
    m_scanner.TxtPrinter(ptext1, ptext2, ptext3, ptext4, ptext5);
}

// SetImagePath takes no argument, so the folder has to be in ImagesPath before it is called.
void ScannerAdapter::useImageFolder(const QString &dayFolder)
{
    m_scanner.ImagesPath = dayFolder;
    m_scanner.SetImagePath();
    m_scanner.WhichSource = 1;
}

QString ScannerAdapter::ImagesPath() const
{
    return m_scanner.ImagesPath;
}

QString ScannerAdapter::Ext() const
{
    return m_scanner.Ext;
}

qint32 ScannerAdapter::ImgTag()
{
    return m_scanner.ImgTag();
}

void ScannerAdapter::ExtraImgProcessing(const QString &jFname, const QString &jRname)
{
    m_scanner.ExtraImgProcessing(jFname, jRname);
}

// The bZarn and iZarn pairs read and write the scanner's own fields, with no copy here. Whatever
// else holds the same scanner object therefore sees a value the engine sets, and the engine sees
// theirs.
bool ScannerAdapter::bZarn_Miss24V() const
{
    return m_scanner.bZarn_Miss24V;
}

void ScannerAdapter::setBZarn_Miss24V(bool value)
{
    m_scanner.bZarn_Miss24V = value;
}

bool ScannerAdapter::bZarn_FeederEng() const
{
    return m_scanner.bZarn_FeederEng;
}

void ScannerAdapter::setBZarn_FeederEng(bool value)
{
    m_scanner.bZarn_FeederEng = value;
}

bool ScannerAdapter::bZarn_DrumFail() const
{
    return m_scanner.bZarn_DrumFail;
}

void ScannerAdapter::setBZarn_DrumFail(bool value)
{
    m_scanner.bZarn_DrumFail = value;
}

int ScannerAdapter::iZarn_DrumWarnPts() const
{
    return m_scanner.iZarn_DrumWarnPts;
}

void ScannerAdapter::setIZarn_DrumWarnPts(int value)
{
    m_scanner.iZarn_DrumWarnPts = value;
}
