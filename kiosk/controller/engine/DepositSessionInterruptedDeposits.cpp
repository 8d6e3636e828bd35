// Deposits the kiosk did not live to finish. A kill or a power cut can stop
// the kiosk anywhere in a deposit: before the close, the deposit stays open;
// between the close and its upload queue row, its batch is never queued. At
// the next engine start, before the devices come up, an open deposit is
// closed as a failure of the machine, and every closed deposit with accepted
// cheques whose batch has no queue row gets its batch built and queued.

#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/queue/KioskUploadQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

// The exception of a deposit interrupted by a restart: a code of the kiosk's
// own, kept locally (the card host does not know it), and no hardware
// failure, so a kill or a power cut is no scanner fault in the reports.
const QString InterruptedDepositCode = QStringLiteral("2302");

frmLogger &startLog()
{
    return frmLogger::instance();
}

struct HeadKey
{
    int headId = 0;
    QString dt;
    // The card host may hold an authorisation of the deposit: the head
    // keeps the request's audit number (online ones run from 1, offline
    // deposits have 0) from just before the request goes out, and NAR1 once
    // the host has accepted it. A kill between the request and the record
    // of its answer leaves the audit number alone.
    bool requested = false;
};

QList<HeadKey> depositHeads(const SiteContext &site, const QString &condition)
{
    QList<HeadKey> heads;
    if (!site.settings.DBConn)
        return heads;
    Recordset rows = GetRst(*site.settings.DBConn,
        QStringLiteral("SELECT HEAD_ID, DT, NAR1 IS NOT NULL OR ATSN > 0 FROM TRANS_HEAD WHERE "
                       "MACH_ID = ? AND ")
            + condition + QStringLiteral(" ORDER BY TM, HEAD_ID"),
        { site.params.strMachID });
    if (rows.isFailed())
        startLog().Error(
            QStringLiteral("The deposits left unfinished cannot be read: ") + rows.error());
    for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext())
        heads.append(
            { rows.field(0).toInt(), rows.field(1).toString(), rows.field(2).toInt() != 0 });
    return heads;
}

// The file names (without folder) of the images of the deposit's recorded
// cheques, as the TRANS_DET rows name them; nullopt when they cannot be read.
std::optional<QStringList> recordedFronts(Database &db, const TransHeadRecord &rec)
{
    QStringList fronts;
    if (rec.inttransno <= 0)
        return fronts;
    Recordset rows = GetRst(db,
        QStringLiteral("SELECT FRONT FROM TRANS_DET WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
        { rec.strmachid, rec.intheadid, rec.strdt });
    if (rows.isFailed())
        return std::nullopt;
    for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext()) {
        QString front = rows.field(0).toString();
        front.replace(QLatin1Char('\\'), QLatin1Char('/'));
        fronts << QFileInfo(front).fileName();
    }
    return fronts;
}

// The batch folder may hold copies of a cheque the kiosk was writing when it
// stopped: no record names them, so they stay out of the batch.
void removeUnrecordedFiles(const QString &folder, const QString &batch, const QStringList &fronts)
{
    QSet<QString> kept { batch };
    for (const QString &front : fronts) {
        const QString stem = QFileInfo(front).completeBaseName(); // batch + "F" + number
        if (!stem.startsWith(batch + QLatin1Char('F')))
            continue;
        const QString number = stem.mid(batch.size() + 1);
        kept << batch + QLatin1Char('F') + number << batch + QLatin1Char('R') + number;
    }
    const QDir dir(folder);
    for (const QString &name : dir.entryList({ batch + QLatin1Char('*') }, QDir::Files)) {
        if (!name.startsWith(batch) || kept.contains(QFileInfo(name).completeBaseName()))
            continue;
        if (QFile::remove(dir.filePath(name)))
            startLog().Warn(QStringLiteral("Image of an unrecorded cheque left out of batch ")
                + batch + QStringLiteral(": ") + name);
    }
}

} // namespace

void DepositSession::closeInterruptedDeposits()
{
    for (const HeadKey &key : depositHeads(m_engine.site(), QStringLiteral("END_TM IS NULL"))) {
        const std::optional<TransHeadRecord> rec = ReadTransHead(m_engine.site().params.strMachID, key.headId, key.dt);
        if (rec)
            closeInterruptedDeposit(*rec, key.requested);
    }
    ClearTrans(m_deposit);
    ClearTransResult(m_deposit);
    ClearChequeCounters();
}

// A failure close: what the deposit recorded stays, the card host is told
// that the machine failed (when it had been asked for the deposit), and the
// accepted cheques become an unsent deposit whose batch the next step queues.
void DepositSession::closeInterruptedDeposit(const TransHeadRecord &rec, bool requested)
{
    ClearTrans(m_deposit);
    ClearTransResult(m_deposit);
    ClearChequeCounters();
    m_deposit.tr = rec;
    const std::optional<QStringList> fronts = recordedFronts(*m_engine.site().settings.DBConn, rec);
    if (!fronts) {
        startLog().Error(QStringLiteral("The cheques of the unfinished deposit ")
            + QString::number(rec.intheadid) + QStringLiteral(" of ") + rec.strdt
            + QStringLiteral(" cannot be read; it stays open."));
        return;
    }
    const int accepted = int(fronts->size());
    OkProcessedDoc = qint16(accepted);
    ProcessedDoc = qint16(accepted);
    m_deposit.tr.intttlchq = accepted;
    m_deposit.tr.blncasprint = false;
    m_deposit.TransResult.strStatus
        = accepted > 0 ? QStringLiteral("Accepted") : QStringLiteral("Cancelled");
    m_deposit.TransResult.strReason1 = QStringLiteral("Machine out of order");

    WriteJournal(accepted > 0 ? ChequeTotalsLines(accepted, accepted) : CancelLine);
    WriteJournal(ReceiptFlagLine(false));
    WriteJournal(CasInfoLines(m_deposit, true));
    if (requested && m_engine.site().status.flags.HostOnline) {
        sendCompletion(QStringLiteral("4054"));
        WriteJournal(CompletionLine(m_deposit, CompletionCd));
    }
    if (accepted > 0)
        m_deposit.tr.intjoxsent = -1;
    m_deposit.tr.strendtm = NowIsoText();
    if (!UpdateTransHead(m_deposit.tr))
        return;
    LogException(m_deposit, QString(), QStringLiteral("T"), InterruptedDepositCode, QString());
    startLog().Warn(QStringLiteral("Deposit left unfinished closed at start-up: head ")
        + QString::number(rec.intheadid) + QStringLiteral(" of ") + rec.strdt
        + QStringLiteral(", accepted:") + SignPlaced(accepted));
    LogEvent(
        m_deposit, QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
    WriteJournal(EndStamp());
}

void DepositSession::queueUnqueuedBatches()
{
    const QList<HeadKey> heads = depositHeads(m_engine.site(),
        QStringLiteral("END_TM IS NOT NULL AND JOX_SENT = -1 AND TTL_CHQ > 0 AND TRANS_NO > 0"));
    if (heads.isEmpty())
        return;
    const QString folderBefore = m_deposit.BussDateFolder;
    std::optional<QSet<QString>> queued;
    for (const HeadKey &key : heads) {
        const std::optional<TransHeadRecord> rec = ReadTransHead(m_engine.site().params.strMachID, key.headId, key.dt);
        if (!rec)
            continue;
        if (!queued)
            queued = QueuedDataSince(rec->strtm);
        if (!queued) {
            startLog().Error(
                QStringLiteral("The upload queue cannot be read; no batch is queued at start-up."));
            break;
        }
        const QString batch = BatchName(rec->strbussdate, m_engine.site().params.strMachID, rec->inttransno);
        const QString zip = m_engine.site().settings.JoxReadyPath + batch + QStringLiteral(".ZIP");
        const QString marker = m_engine.site().settings.JoxReadyPath
            + WtfMarkerName(rec->strbussdate, m_engine.site().params.strMachID, rec->inttransno);
        if (queued->contains(zip) || queued->contains(marker))
            continue;
        const std::optional<QStringList> fronts = recordedFronts(*m_engine.site().settings.DBConn, *rec);
        if (!fronts)
            continue;
        m_deposit.tr = *rec;
        m_deposit.BussDateFolder = m_engine.businessDateFolder(rec->strbussdate);
        removeUnrecordedFiles(m_deposit.BussDateFolder, batch, *fronts);
        startLog().Warn(
            QStringLiteral("The batch of a closed deposit was never queued; queueing it now: ")
            + batch);
        m_engine.imageBatches().GENTIFFZIP(m_deposit);
    }
    m_deposit.BussDateFolder = folderBefore;
    ClearTrans(m_deposit);
}
