// The code line of each fed cheque: counted, checked against the cheque
// limit, decoded and validated; a usable one gets its pocket, its sequence
// number and the endorsement and waits parked for its images, an unusable
// one goes back to the customer. Also the pocket-full enforcement.

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Compared with ProcessedDoc, which counts unusable code lines too, so the limit is on cheques fed
// and not on cheques accepted.
constexpr qint16 ChequeLimit = 30;
constexpr int ImageWaitMs = 8000;
constexpr int FullReportsToEnforce = 3;

frmLogger &codeLineLog()
{
    return frmLogger::instance();
}

void setScreenVariable(CustomerScreen &screen, const QString &name, const QString &value)
{
    // Without a movie the value is dropped silently.
    if (CustomerMovie *movie = screen.movie())
        movie->SetVariable(name, value);
}

// Leading blanks stay, where QString::trimmed() would remove them as well.
QString rightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// "DDMMMYYYYHHMMSS" of an ISO date-time.
QString endorsementStamp(const QString &isoDateTime)
{
    // Cutting to 19 characters drops fractions of a second, which the format would not match.
    // "2024-03-05 14:07:09" gives "05", the short name of month 3, "2024" and "140709".
    const QDateTime when
        = QDateTime::fromString(isoDateTime.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString::number(when.date().day()).rightJustified(2, QLatin1Char('0'))
        + ShortMonthName(when.date().month()) + QString::number(when.date().year())
        + when.time().toString(QStringLiteral("HHmmss"));
}

} // namespace

void DepositSession::showAccepted()
{
    setScreenVariable(
        m_engine.screen(), QStringLiteral("ChqRcvFieldvar"), QString::number(OkProcessedDoc));
    setScreenVariable(
        m_engine.screen(), QStringLiteral("ChqRejFieldvar"), QString::number(Badcodelines));
}

// Decides the fate of one fed cheque. The line is decoded into the document list, then
// acceptCodeLine reserves a pocket and numbers and parks the cheque; a failure on the way sends it
// back through SortRejectedCodeline.
void DepositSession::mScanner_CodelineReady(const QString &strCodeLine)
{
    try {
        ++ProcessedDoc;
        ++DocInBatch;
        // A record without a usable document number cannot be kept in the
        // document list: the cheque goes back like an unreadable one.
        const int id = DecodeCodeline(strCodeLine, m_deposit.ChequeDocs);

        // In this state the cheque is counted as processed and logged, but it is neither accepted
        // nor rejected here, so the good and bad counters stay as they are.
        if (m_engine.machine().state == CustomerState::ReturnedChequesTimeout) {
            codeLineLog().Info(QStringLiteral("Codeline ID:") + strCodeLine);
            return;
        }

        // Equality makes this fire once, on the 30th cheque. That cheque still goes through the
        // checks below; closing the gate concerns what would follow it. After the offer of a
        // further batch the limit is not applied.
        if (ProcessedDoc == ChequeLimit) {
            codeLineLog().Info(QStringLiteral("ProcessedDoc : ") + QString::number(ProcessedDoc));
            codeLineLog().Info(QStringLiteral("Badcodelines: ") + QString::number(Badcodelines));
            codeLineLog().Info(QStringLiteral("Docid: ") + QString::number(id));
            if (!reject_count) {
                blnChqLimit = true;
                codeLineLog().Info(QStringLiteral("Reach cheques limit."));
                m_engine.chequeScanner().CloseGate();
            } else {
                blnChqLimit = false;
            }
        }

        const QString text = codeLineField(strCodeLine);
        bool ok = false;
        // An id outside the list must not be used as an index, so ok stays false and the cheque
        // takes the reject path.
        if (isChequeDocId(id))
            ok = GetCodeLineData(text, m_deposit.ChequeDocs, id);
        else
            codeLineLog().Error(
                QStringLiteral("Codeline without a usable document id, cheque returned: ")
                + strCodeLine);

        if (ok)
            ok = acceptCodeLine(id);

        // Badcodelines therefore also counts readable cheques that acceptCodeLine refused for want
        // of a pocket or a number.
        if (!ok) {
            ++Badcodelines;
            m_engine.chequeScanner().SortRejectedCodeline();
            showAccepted();
        }

        const QString codeLine = isChequeDocId(id) ? m_deposit.ChequeDocs[id].CodeLine : text;
        codeLineLog().Info(QStringLiteral("Codeline: ") + QString::number(GoodCodelines)
            + QStringLiteral(", ID: ") + QString::number(id) + QStringLiteral(" = ") + codeLine);
        WriteJournal(QStringLiteral("Codeline : ") + codeLine);
    } catch (const std::exception &e) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QString::fromUtf8(e.what()) },
            QStringLiteral("mScanner_CodelineReady\r\n") + strCodeLine);
    }
}

bool DepositSession::acceptCodeLine(int id)
{
    // Each refusal below returns before SortBin, GoodCodelines and the cheque's sequence slot are
    // set, so a refused cheque leaves those as they were.
    const ChequeDoc &doc = m_deposit.ChequeDocs[id];
    const int bin = SortBinArrangement(doc.ChqBank);
    if (bin == NoPocket) {
        codeLineLog().Error(
            QStringLiteral("No pocket can take the cheque, cheque returned: ") + doc.CodeLine);
        return false;
    }

    // A re-fed cheque after an automatic flush keeps the number it had.
    std::optional<qint32> seqNo;
    if (blnAutoFlushed) {
        // Slots 1 to GoodCodelines are searched, capped at the last index of the list: with 12
        // good code lines, slots 1 to 12. Bank, branch and cheque number must all match, and an
        // entry with this cheque's own document id is passed over.
        const int last = qMin<int>(GoodCodelines, ChequeDocCount - 1);
        for (int k = 1; k <= last; ++k) {
            const ChequeDoc &earlier = m_deposit.ChequeDocs[k];
            if (earlier.ChqBank == doc.ChqBank && earlier.ChqNo == doc.ChqNo
                && earlier.ChqBranch == doc.ChqBranch && isChequeDocId(earlier.DocId)
                && earlier.DocId != id) {
                seqNo = m_deposit.ChequeSeqNos.at(size_t(earlier.DocId));
                break;
            }
        }
    }
    // A new number is drawn only when no earlier cheque supplied one.
    if (!seqNo)
        seqNo = GetSeqNo(&m_deposit.SorterGroup, CounterStep::New);
    if (!seqNo) {
        codeLineLog().Error(
            QStringLiteral("No cheque sequence number, cheque returned: ") + doc.CodeLine);
        return false;
    }

    // GoodCodelines is raised further down, so this block runs for the first cheque to be accepted
    // and again if an earlier try was refused. Later cheques share the transaction number and the
    // endorsement lines prepared here.
    if (GoodCodelines == 0) {
        const std::optional<int> transNo = GetTransNo(m_deposit.tr.strbussdate, CounterStep::New);
        if (!transNo) {
            codeLineLog().Error(
                QStringLiteral("No transaction number, cheque returned: ") + doc.CodeLine);
            return false;
        }
        m_deposit.tr.inttransno = *transNo;
        // The cheques' records carry the number: the head carries it too,
        // before the first of them is written.
        UpdateTransHead(m_deposit.tr);
        const QString ref = MakeTransRef(m_deposit.tr.strmachid,
            QDate::fromString(m_deposit.tr.strbussdate.left(10), Qt::ISODate),
            m_deposit.tr.inttransno);
        WriteJournal(QStringLiteral("TRANSACTION REF: ") + ref);
        // The 20 blanks are trimmed to an empty first line before printing, so with blnBankEndorse
        // alone no machine id or time is endorsed.
        EndorseLines[0] = m_engine.site().params.blnHKICLEndorse
            ? m_deposit.tr.strmachid + QLatin1Char(' ') + endorsementStamp(m_deposit.tr.strtm)
            : QString(20, QLatin1Char(' '));
        for (int i = 1; i < 5; ++i)
            EndorseLines[i].clear();
    }

    // Kept for mScanner_OnBoardImageReady, which sorts the parked cheque into this pocket once its
    // images arrive.
    SortBin = qint16(bin);
    ++GoodCodelines;
    m_deposit.ChequeSeqNos.at(size_t(id)) = *seqNo;

    ChequeScanner &scanner = m_engine.chequeScanner();
    if (m_engine.site().params.blnHKICLEndorse || m_engine.site().params.blnBankEndorse)
        scanner.TxtPrinter(rightTrimmed(EndorseLines[0]), rightTrimmed(EndorseLines[1]),
            rightTrimmed(EndorseLines[2]), EndorseLines[3].trimmed(), EndorseLines[4]);
    // The endorsement text is handed over before the cheque is parked, and the eight-second image
    // wait starts last. The image handlers stop that timer.
    scanner.Park();
    m_engine.StartImageTimer(ImageWaitMs);
    return true;
}

// Only logs: the sort order waits for the images, not for this event.
void DepositSession::mScanner_ESCROWREADY(int id)
{
    codeLineLog().Info(QStringLiteral("ESCROWREADY id:") + SignPlaced(id)
        + QStringLiteral(" from state:") + SignPlaced(stateNumber(m_engine.machine().state)));
}

void DepositSession::EnforceBinFull()
{
    // One or two reports in a row are not enough; the third marks the pocket full.
    if (BinFullSignals < FullReportsToEnforce)
        return;
    // The current pocket is marked before the status is read again, and the counter returns to
    // zero so that three fresh reports are needed for the next enforcement. The log line shows the
    // pocket that is current afterwards.
    MarkBinFull(pocketState().CurrentBin);
    int retracted = 0;
    RetractBinInfo(retracted);
    GetBinStatus();
    BinFullSignals = 0;
    codeLineLog().Info(QStringLiteral("Bin enforce full to: ") + SignPlaced(pocketState().CurrentBin));
}

// True means the code line is to be rejected. After trimming, 9 characters are too few and 10
// pass; four question marks pass and five do not. An exception answers false, which lets the line
// through.
bool DepositSession::RejectCriteria(const QString &codeline)
{
    try {
        const QString text = codeline.trimmed();
        if (text.size() < 10) {
            codeLineLog().Info(QStringLiteral("Codeline is too short for processing: ") + text);
            return true;
        }
        if (text.count(QLatin1Char('?')) > 4) {
            codeLineLog().Info(QStringLiteral("Codeline is only partially readable: ") + text);
            return true;
        }
        codeLineLog().Info(QStringLiteral("Codeline is accepted for further processing: ") + text);
        return false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("RejectCriteria"));
        return false;
    }
}
