/*
 * Turns a closed deposit into one batch for the uploader. GENTIFFZIP builds the batch text, stages
 * it as an XML file in the business-date folder and passes on to ProcessJPGZip, which has
 * GenZipFile zip whatever in that folder carries the batch name and insert the queue row. The
 * steps share m_zippedXml: GENTIFFZIP fills it, DoZip puts it in the archive in place of the
 * staged XML, and ProcessJPGZip empties it, so a close has to start at GENTIFFZIP. A failure
 * before the row is in goes to queueFailedBatch, which queues a marker file under the same key.
 */
#include "kiosk/host/batch/MultiTiff.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/host/batch/BatchXml.h"
#include "kiosk/host/batch/ZipArchiver.h"
#include "kiosk/host/queue/KioskUploadQueue.h"
#include "platform/KillPoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

frmLogger &logger()
{
    return frmLogger::instance();
}

// Writes text and a line end into a new (or emptied) file, readable by the
// kiosk's user only: a batch text names the account it credits.
bool writeTextFile(const QString &path, const QString &text, QString *error)
{
    // The permissions are narrowed between opening and the first write, so the text is not on the
    // disk under wider ones. When that step fails, nothing is written.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        return false;
    }
    // QFile buffers what it is given, so a full disk may not show in write(); the flush brings it
    // out while the error can still be reported.
    if (file.write(text.toUtf8() + LineEnd) < 0 || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// One object serves the whole program, and its members hold the text and path of a single batch.
// Two closes must therefore not overlap on it.
MultiTiff &MultiTiff::instance()
{
    static MultiTiff module;
    return module;
}

// The limit works out as 100 - 2 = 98: with 98 records held, the 99th is left out and the caller
// gets no sign of it.
void MultiTiff::AddImageRecord(Deposit &deposit, int transNo, const QString &transDate,
    const QString &sorterGroup, qint32 seqNo, const QString &jpgFront, const QString &jpgRear,
    const QString &tifFront, const QString &tifRear)
{
    if (deposit.images.size() >= MaxRecords)
        return;
    deposit.images.append({ transNo, transDate, sorterGroup, seqNo, jpgFront, jpgRear, tifFront, tifRear });
}

void MultiTiff::ResetImageRecords(Deposit &deposit)
{
    deposit.images.clear();
}

// Looks at the recorded paths, not at the disk: a record counts as arrived once its four paths are
// filled in. A deposit without records gives true.
bool MultiTiff::AllImagesArrived(const Deposit &deposit) const
{
    for (const ImageRecord &r : deposit.images) {
        if (r.jpgFront.isEmpty() || r.jpgRear.isEmpty() || r.tifFront.isEmpty()
            || r.tifRear.isEmpty())
            return false;
    }
    return true;
}

void MultiTiff::OnAllImagesArrived(Deposit &deposit)
{
    logger().Info(QStringLiteral("All images arrived successfully"));
    GENTIFFZIP(deposit);
}

// The text is built before the folder is touched, so a deposit that yields none leaves no XML file
// behind. Both early returns go through queueFailedBatch first, which also empties the image
// records.
void MultiTiff::GENTIFFZIP(Deposit &deposit)
{
    // Every file of the batch is named from the one transaction record, so
    // the XML, the images and the zip always share their key.
    const TransHeadRecord &tr = deposit.tr;
    const QString batchName = BatchName(tr.strbussdate, tr.strmachid, tr.inttransno);
    const QString folder = deposit.BussDateFolder;

    logger().Info(QStringLiteral("before dobatchxml  ") + folder);
    const QString xml = doBatchXML(tr.intheadid, QString::number(tr.inttransno), tr.strmachid, tr.strdt, tr.strbussdate);
    logger().Info(QStringLiteral("after dobatchxml"));
    if (xml.isEmpty()) {
        // An empty description would reach the archive as a batch without
        // cheques: the deposit is marked failed instead.
        logger().Error(QStringLiteral("No batch XML for ") + batchName
            + QStringLiteral("; the batch is marked failed."));
        queueFailedBatch(deposit, batchName, XmlFailureText);
        return;
    }

    logger().Info(QStringLiteral("check bussdatefolder"));
    // mkdir makes the last level alone, so the parent folder has to exist. Its result is not
    // looked at here: a folder that could not be made shows up as a failed write of the XML file
    // below.
    if (!QFileInfo(folder).isDir()) {
        logger().Info(QStringLiteral("mkdir bussdatefolder"));
        QDir().mkdir(folder);
    }
    logger().Info(QStringLiteral("after check bussdatefolder"));

    // The name is appended directly, so BussDateFolder has to end with a separator.
    m_xmlFile = folder + batchName + QStringLiteral(".xml");
    logger().Info(QStringLiteral("xmlfilezip: ") + m_xmlFile);
    // Only the zip for the image host holds a card payment's whole number;
    // the copy the business-date folder keeps is masked from the start.
    m_zippedXml = xml.toUtf8() + LineEnd;
    // Without a card number the staged file and the zipped bytes are identical, because
    // writeTextFile adds the same line end as the line above.
    const QString staged = isCardNumber(tr.straccno) ? maskBatchXmlCardNumber(xml) : xml;
    QString error;
    const bool written = writeTextFile(m_xmlFile, staged, &error);
    KillPoint("batch-staged");
    if (!written) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), m_xmlFile + QStringLiteral(": ") + error },
            QStringLiteral("GENTIFFZIP-DoBatchXML"));
        queueFailedBatch(deposit, batchName, XmlFailureText);
        return;
    }
    ProcessJPGZip(deposit);
}

// Builds the batch name again from the same transaction record, so it matches the XML file
// GENTIFFZIP has just staged; DoZip finds the files by that name.
void MultiTiff::ProcessJPGZip(Deposit &deposit)
{
    const TransHeadRecord &tr = deposit.tr;
    const QString batchName = BatchName(tr.strbussdate, tr.strmachid, tr.inttransno);
    logger().Info(QStringLiteral("GenZipFile STARTING"));
    const QString zipPath = gSettings.JoxReadyPath + batchName + QStringLiteral(".ZIP");
    const bool zipped = GenZipFile(deposit, zipPath, batchName);
    // Emptied after the last try and not inside DoZip, since every retry needs the text again. It
    // goes on failure too, so no later batch can meet it.
    m_zippedXml.clear();
    if (zipped)
        DeleteIDXFile(batchName);
    else
        logger().Error(QStringLiteral("Failed to GenZipFile @ ProcessJPGZip..."));
}

// True means the zip is on the disk and its queue row is in. On false the failure marker has
// already been dealt with, so the caller has no more to do than log.
bool MultiTiff::GenZipFile(Deposit &deposit, const QString &zipPath, const QString &batchName)
{
    bool zipped = false;
    // Up to four tries, ending at the first success. Each one builds the archive anew, as
    // ZipArchiver::create starts from an empty archive.
    for (int attempt = 1; attempt <= ZipTries && !zipped; ++attempt)
        zipped = DoZip(zipPath, deposit.BussDateFolder, batchName);
    if (zipped)
        QFile::setPermissions(zipPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The queue row hands the zip to the uploader: the zip is on the disk
    // before the row that names it can commit.
    if (zipped && !SyncToDisk({ zipPath })) {
        logger().Error(QStringLiteral("The zip file cannot be written to the disk: ") + zipPath);
        // From here a failed sync is treated like a failed zip: no row may name this file.
        zipped = false;
    }
    KillPoint("batch-zipped");
    // The row's key is the batch name without its first two characters. queueFailedBatch cuts it
    // the same way, so a zip and a marker of one deposit carry the same key.
    if (!zipped) {
        logger().Error(QStringLiteral("DoZip failed. Unable to create Zip File.."));
    } else if (INSERTMSGQUEUE(batchName.mid(2), zipPath)) {
        KillPoint("batch-queued");
        logger().Info(QStringLiteral("Batch and Zip completed.."));
        ResetImageRecords(deposit);
        return true;
    } else {
        logger().Error(QStringLiteral("Failed to InsertMsgQueue @ GenZipFile"));
    }

    // The three failures meet here: no archive, no sync to the disk, or no queue row.
    logErrorEntry(
        { 0, QStringLiteral("ZarnKiosk"), QStringLiteral("The batch was not queued: ") + zipPath },
        QStringLiteral("GenZipFile"));
    queueFailedBatch(deposit, batchName, ZipFailureText);
    return false;
}

// One try at the archive. The staged XML file must be in the folder even though its bytes are
// replaced: the file list decides which entries exist, and m_zippedXml is merely looked up by
// entry name.
bool MultiTiff::DoZip(const QString &zipPath, const QString &folder, const QString &batchName)
{
    QString error;
    const QStringList files = ZipArchiver::filesWithPrefix(folder, batchName);
    QHash<QString, QByteArray> contents;
    if (!m_zippedXml.isEmpty())
        contents.insert(batchName + QStringLiteral(".xml"), m_zippedXml);
    const bool created = ZipArchiver::create(zipPath, files, &error, contents);
    // A success without a file on the disk counts as a failure too. The error text is empty in
    // that case, so a reason is supplied here.
    if (!created || !QFileInfo::exists(zipPath)) {
        const QString reason = created ? QStringLiteral("No archive was written") : error;
        logger().Error(QStringLiteral("-1 - Error Executing zip.bat. Zip File Name: ") + zipPath);
        logger().Error(
            errorEntryText({ -1, QStringLiteral("libzip"), reason }, QStringLiteral("DoZip"))
            + QStringLiteral("\r\nReturn Value for zip: -1"));
        return false;
    }
    logger().Info(QStringLiteral("0 - Zip.bat Executed."));
    return true;
}

// Gives back the path whether or not the write worked; a failed write shows in the error entry
// alone, and queueFailedBatch goes on to queue the row.
QString MultiTiff::WriteWTFFile(const QString &bussDate, const QString &machId, int transNo, const QString &text)
{
    const QString path = gSettings.JoxReadyPath + WtfMarkerName(bussDate, machId, transNo);
    QString error;
    if (!writeTextFile(path, text, &error))
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), path + QStringLiteral(": ") + error },
            QStringLiteral("WriteWTFFile"));
    return path;
}

// Runs after the batch is queued. A missing file is no error, and one that cannot be deleted is
// logged without undoing the batch.
void MultiTiff::DeleteIDXFile(const QString &batchName)
{
    const QString path = gSettings.JoxReadyPath + batchName + QStringLiteral(".IDX");
    if (QFileInfo::exists(path) && !QFile::remove(path))
        logErrorEntry(
            { 0, QStringLiteral("ZarnKiosk"), path + QStringLiteral(" could not be deleted") },
            QStringLiteral("DeleteIDXFile"));
}

// The marker is written before the row that names it. The image records are emptied even if the
// row is refused, so the deposit does not carry them further.
void MultiTiff::queueFailedBatch(Deposit &deposit, const QString &batchName, const QString &text)
{
    const QString marker
        = WriteWTFFile(deposit.tr.strbussdate, deposit.tr.strmachid, deposit.tr.inttransno, text);
    logger().Error(QStringLiteral("GenJPGZip failed..."));
    if (!INSERTMSGQUEUE(batchName.mid(2), marker))
        logger().Error(QStringLiteral("Error creating MsgQueue!"));
    ResetImageRecords(deposit);
}
