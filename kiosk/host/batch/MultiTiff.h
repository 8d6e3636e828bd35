#pragma once

#include "kiosk/foundation/Deposit.h"

#include <QByteArray>
#include <QString>

// The image set of a deposit (its images records), and what becomes of it
// when the deposit closes: the batch XML is written into the deposit's
// business-date folder, zipped with the cheque images into the Jox Ready
// folder and queued for the uploader. A batch that cannot be built or zipped
// is queued as a ".WTF" marker instead, so the failure reaches the host side
// too. Every file of the batch is named from the deposit it is given.
class MultiTiff
{
public:
    using ImageRecord = ChequeImageRecord;

    static constexpr int RecordSlots = 100;
    // Records kept at most: one slot short of the array's last index.
    static constexpr int MaxRecords = RecordSlots - 2;
    static constexpr int ZipTries = 4;
    static inline const QString ZipFailureText = QStringLiteral(" - Error Executing zip.bat.");
    static inline const QString XmlFailureText = QStringLiteral(" - Error Building batch XML.");

    // The program's image batches, which the main window hands the engine.
    static MultiTiff &instance();

    // A record past MaxRecords is not kept.
    void AddImageRecord(Deposit &deposit, int transNo, const QString &transDate, const QString &sorterGroup,
        qint32 seqNo, const QString &jpgFront, const QString &jpgRear, const QString &tifFront,
        const QString &tifRear);
    void ResetImageRecords(Deposit &deposit);
    bool AllImagesArrived(const Deposit &deposit) const;
    void OnAllImagesArrived(Deposit &deposit);

    // The steps of the close, in the order they run. The image records are
    // emptied once the batch is queued, as a zip or as its marker.
    void GENTIFFZIP(Deposit &deposit);
    void ProcessJPGZip(Deposit &deposit);
    bool GenZipFile(Deposit &deposit, const QString &zipPath, const QString &batchName);
    bool DoZip(const QString &zipPath, const QString &folder, const QString &batchName);
    QString WriteWTFFile(const QString &bussDate, const QString &machId, int transNo, const QString &text);
    void DeleteIDXFile(const QString &batchName);

    // The batch XML file of the last close, for the log.
    QString xmlFilePath() const { return m_xmlFile; }

private:
    // A batch that cannot be sent: its marker file and its queue row.
    void queueFailedBatch(Deposit &deposit, const QString &batchName, const QString &text);

    QString m_xmlFile;
    // The batch text as the zip gets it, until the zip is written.
    QByteArray m_zippedXml;
};
