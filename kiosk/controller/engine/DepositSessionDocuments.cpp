// The images and the record of each accepted cheque: sorted into its pocket
// when its images arrive (or when the image wait runs out), and, when the
// scanner reports the document done, counted, its image files renamed into
// the day's image folder and the business-date folder, its TRANS_DET row
// written and its images added to the deposit's image set.

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/ChequeImageFiles.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/host/batch/MultiTiff.h"

namespace {

frmLogger &imageLog()
{
    return frmLogger::instance();
}

// The range test relies on the order of the CustomerState values: a state added between these two
// becomes a cheque state, with its images shown and its finished documents recorded.
bool isChequeState(CustomerState st)
{
    return (st >= CustomerState::ChequeBeingRead && st <= CustomerState::RetryAfterLaterBatch)
        || st == CustomerState::RemoveCheques;
}

// The result ends in a slash, so callers append a file name directly. Nothing is put between the
// two parts, so ChqImgPath has to bring its own separator.
QString imageFolder(const ProgramSettings &settings, const ChequeScanner &scanner)
{
    return settings.ChqImgPath + scanner.ImagesPath() + QLatin1Char('/');
}

} // namespace

void DepositSession::mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk)
{
    // Leaving before the timer is stopped keeps the image wait running, so a failed scan is
    // handled when that wait runs out.
    if (!ScanOk)
        return;
    try {
        m_engine.StopImageTimer();
        imageLog().Info(QStringLiteral("Stop timeout waiting image ready, image is arrived!!"));
        // The cheque before this one may still be uncounted. It must be counted while its own
        // pocket is current, because SetCurrentBin below would otherwise move its count to the new
        // pocket.
        flushPendingPocketCount();
        ChequeScanner &scanner = m_engine.chequeScanner();
        scanner.Sort(SortBin);
        SetCurrentBin(SortBin);
        // The count of this cheque is left open until writeChequeRecord can store it together with
        // the cheque's row.
        m_pocketCountPending = true;
        imageLog().Info(QStringLiteral("Cheque sent to bin: ") + QString::number(pocketState().CurrentBin));
        ImgFolder = imageFolder(m_engine.site().settings, scanner);
        // These are the scanner's own names; copyChequeImages replaces them with the deposit's
        // names when the document is done.
        JpgFrontName = RootName + QStringLiteral(".front.jpg");
        JpgRearName = RootName + QStringLiteral(".rear.jpg");
        TifFrontName = RootName + QStringLiteral(".front.tif");
        TifRearName = RootName + QStringLiteral(".rear.tif");
        // The root name is filed under the image tag and later looked up by copyChequeImages under
        // the document id, so the two must agree for the images to be found.
        const qint32 tag = scanner.ImgTag();
        if (tag >= 0 && size_t(tag) < m_deposit.ChequeTexts.size())
            m_deposit.ChequeTexts.at(size_t(tag)) = RootName;
        else
            imageLog().Error(QStringLiteral("Image tag out of range: ") + QString::number(tag));
        imageLog().Info(QStringLiteral("Image Ready = ") + RootName);
        // The state decides only whether the picture is shown; the cheque has been sorted by now
        // in either case.
        if (isChequeState(m_engine.machine().state))
            m_engine.screen().ShowImage(ImgFolder + JpgFrontName);
        else
            imageLog().Error(QStringLiteral("WARN Image Ready in state:")
                + SignPlaced(stateNumber(m_engine.machine().state)));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("mScanner_OnBoardImageReady"));
    }
}

// Takes separate front and rear names, completed with the scanner's extension. Unlike
// mScanner_OnBoardImageReady it gives no sort order and files no root name.
void DepositSession::mScanner_ImageReady(const QString &ImgF, const QString &ImgR)
{
    try {
        m_engine.StopImageTimer();
        imageLog().Info(QStringLiteral("Stop timeout waiting image ready, image is arrived!!"));
        ChequeScanner &scanner = m_engine.chequeScanner();
        const QString front = imageFolder(m_engine.site().settings, scanner) + ImgF + scanner.Ext();
        const QString rear = imageFolder(m_engine.site().settings, scanner) + ImgR + scanner.Ext();
        // Processing comes before the display, so the customer sees the front file as it is
        // afterwards.
        scanner.ExtraImgProcessing(front, rear);
        scanner.ImgTag();
        imageLog().Info(QStringLiteral("Image Ready = ") + front);
        if (isChequeState(m_engine.machine().state))
            m_engine.screen().ShowImage(front);
        else
            imageLog().Error(QStringLiteral("WARN Image Ready in state:")
                + SignPlaced(stateNumber(m_engine.machine().state)));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("mScanner_ImageReady"));
    }
}

void DepositSession::IMAGEFAILEDHANDLING()
{
    try {
        imageLog().Warn(QStringLiteral("ImageFailedHandling proceeding."));
        if (isChequeState(m_engine.machine().state)) {
            // The pending flag can stand for one cheque only, so the previous one is counted
            // before this one sets it again.
            flushPendingPocketCount();
            m_engine.chequeScanner().Sort(pocketState().CurrentBin);
            m_pocketCountPending = true;
            imageLog().Info(QStringLiteral("Cheque sent to bin: ") + QString::number(pocketState().CurrentBin));
            // Drops the JPEG names left from the previous cheque, which has nothing to do with
            // this one.
            JpgFrontName.clear();
            JpgRearName.clear();
        } else {
            imageLog().Info(QStringLiteral("WARN Image Failed in state:")
                + SignPlaced(stateNumber(m_engine.machine().state)));
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("IMAGEFAILEDHANDLING"));
    }
}

void DepositSession::flushPendingPocketCount()
{
    // Makes repeated calls harmless: a sorted cheque is counted once, whichever of the image,
    // record or out-of-state paths comes first.
    if (!m_pocketCountPending)
        return;
    // Cleared before the count is written, so an exception from AddToCurrentBin can't lead to a
    // second count of the same cheque.
    m_pocketCountPending = false;
    AddToCurrentBin();
}

bool DepositSession::copyChequeImages(int id, const QString &root, QString *failure)
{
    const QString folder = imageFolder(m_engine.site().settings, m_engine.chequeScanner());
    // mScanner_DOCDONE has already raised OkProcessedDoc, so the first cheque gets 01. The seventh
    // has a front JPEG named root, "F", "07", ".jpg".
    const QString nn = QString::number(OkProcessedDoc).rightJustified(2, QLatin1Char('0'));
    const QString src = folder + m_deposit.ChequeTexts.at(size_t(id));
    const QString dateFolder = m_deposit.BussDateFolder;
    JpgFrontName = root + QLatin1Char('F') + nn + QStringLiteral(".jpg");
    JpgRearName = root + QLatin1Char('R') + nn + QStringLiteral(".jpg");
    TifFrontName = root + QLatin1Char('F') + nn + QStringLiteral(".tif");
    TifRearName = root + QLatin1Char('R') + nn + QStringLiteral(".tif");
    // An empty entry means no root name was filed for this document. Going on would leave the bare
    // folder as the source path. The four name members have already changed by this point, but the
    // caller then records empty names instead.
    if (m_deposit.ChequeTexts.at(size_t(id)).isEmpty()) {
        *failure = QStringLiteral("no images were reported for document ") + QString::number(id);
        return false;
    }
    // The rear JPEG is not kept; its name still goes into the record.
    return PlaceChequeImages(
        { src, folder, dateFolder, JpgFrontName, TifFrontName, TifRearName }, failure);
}

// The cheque's pocket count and its TRANS_DET row are written together.
void DepositSession::writeChequeRecord(int id, const QString &front, const QString &rear)
{
    // A closed database ends in an exception, which mScanner_DOCDONE catches and logs.
    Database *conn = m_engine.site().settings.DBConn.get();
    if (!conn)
        throw ZarnError(
            3704, QStringLiteral("ZarnKiosk"), QStringLiteral("The database is not open."));
    const ChequeDoc &doc = m_deposit.ChequeDocs.at(id);
    // Opened before the pocket count is written, so that the count and the row are committed as
    // one.
    Database::Transaction together(*conn);
    // Has to come before the row is filled: BIN_SEQ_NO is read from the pocket's count below and
    // must include this cheque.
    flushPendingPocketCount();
    TransDetRow row;
    row.MACH_ID = m_deposit.tr.strmachid;
    row.HEAD_ID = m_deposit.tr.intheadid;
    row.TRANS_NO = m_deposit.tr.inttransno;
    row.DT = m_deposit.tr.strdt;
    row.SORTER_GROUP = m_deposit.SorterGroup;
    row.SEQ_NO = m_deposit.ChequeSeqNos.at(size_t(id));
    row.BIN_NO = pocketState().CurrentBin;
    row.BIN_SEQ_NO = pocketState().CurrentBinCount;
    row.FRONT = front;
    row.REAR = rear;
    row.CHQ_NO = doc.ChqNo;
    row.CHQ_BANK = doc.ChqBank;
    row.CHQ_BRANCH = doc.ChqBranch;
    row.CHQ_ACC = doc.ChqAcc;
    row.CHQ_CHECK_DIGIT = doc.ChqCheckDigit;
    row.CHQ_TRX_CD = doc.ChqTrxCd;
    row.MICR = doc.CodeLine;
    row.CHQ_TYPE = doc.ChqType;
    // A row that could not be inserted does not hold back the commit, so the pocket count is kept
    // even then: the cheque is in the pocket. An inactive transaction is not committed, and then
    // just a missing row is reported.
    const bool written = InsertTransDet(row);
    if (together.isActive() && !together.commit())
        imageLog().Error(QStringLiteral("The cheque record of document ") + QString::number(id)
            + QStringLiteral(" was not committed"));
    else if (!written)
        imageLog().Error(QStringLiteral("No TRANS_DET row for document ") + QString::number(id));
}

void DepositSession::mScanner_DOCDONE(int id)
{
    try {
        // Finishes a cheque in the order count, copy, record, image set. Outside the cheque states
        // there is no record and no image, just the pocket count and a log entry.
        if (isChequeState(m_engine.machine().state)) {
            if (!isChequeDocId(id)) {
                imageLog().Error(
                    QStringLiteral("DOCDONE with a document id out of range:") + SignPlaced(id));
            } else {
                // Raised before the images are copied, because copyChequeImages takes the file
                // number from this counter.
                ++OkProcessedDoc;
                ++OkDocInBatch;
                showAccepted();
                // With this flag set no files are looked for: the row gets empty image names and
                // the image set is left alone.
                if (m_engine.IsImageNotArrive) {
                    writeChequeRecord(id, QString(), QString());
                } else {
                    const QString folder = imageFolder(m_engine.site().settings, m_engine.chequeScanner());
                    const QString root = BatchName(
                        m_deposit.tr.strbussdate, m_deposit.tr.strmachid, m_deposit.tr.inttransno);
                    imageLog().Info(QStringLiteral("Docdone theimgpath: ") + folder);
                    imageLog().Info(QStringLiteral("Docdone newRootName: ") + root);
                    QString failure;
                    if (!copyChequeImages(id, root, &failure)) {
                        // The cheque is in a pocket: it is recorded without
                        // images rather than lost.
                        imageLog().Error(QStringLiteral("Cheque images missing (") + failure
                            + QStringLiteral("); document") + SignPlaced(id)
                            + QStringLiteral(" recorded without images"));
                        writeChequeRecord(id, QString(), QString());
                    } else {
                        // Works on the renamed front TIFF, so it must follow the copy, and it runs
                        // before the file is given to the image set.
                        m_engine.chequeScanner().ExtraImgProcessing(
                            folder + TifFrontName, QString());
                        // The row stores the names relative to the image path and with a
                        // backslash, while the files themselves are reached through the full
                        // folder with a slash.
                        const QString day
                            = m_engine.chequeScanner().ImagesPath() + QLatin1Char('\\');
                        writeChequeRecord(id, day + JpgFrontName, day + JpgRearName);
                        MultiTiff &images = m_engine.imageBatches();
                        // This check only writes the message. The add below runs in either case,
                        // so holding a full set at its size is left to AddImageRecord.
                        if (m_deposit.images.size() >= MultiTiff::MaxRecords)
                            imageLog().Error(QStringLiteral("The image set is full; document")
                                + SignPlaced(id) + QStringLiteral(" is not in the batch"));
                        images.AddImageRecord(m_deposit, m_deposit.tr.inttransno,
                            m_deposit.tr.strdt, m_deposit.SorterGroup,
                            m_deposit.ChequeSeqNos.at(size_t(id)), folder + JpgFrontName,
                            folder + JpgRearName, folder + TifFrontName, folder + TifRearName);
                    }
                }
            }
        } else {
            imageLog().Error(QStringLiteral("WARN Doc Done in state:")
                + SignPlaced(stateNumber(m_engine.machine().state)));
            // The cheque was sorted all the same: its pocket keeps count.
            flushPendingPocketCount();
        }
        // Once the current pocket has been reported full, each finished document asks for its
        // status again, so the reports can add up to the three that EnforceBinFull needs. This
        // also runs for documents with a bad id or outside the cheque states.
        if (BinFullSignals > 0)
            m_engine.chequeScanner().PocketQuery();
        EnforceBinFull();
        imageLog().Info(QStringLiteral("DOCDONE id: ") + SignPlaced(id)
            + QStringLiteral(" from state: ") + SignPlaced(stateNumber(m_engine.machine().state)));
    } catch (const std::exception &e) {
        // An exception above skips the pocket query and EnforceBinFull as well; they get their
        // next turn with the next finished document.
        logException(e, QStringLiteral("mScanner_DocDone"));
    }
}
