#pragma once

#include <QString>

#include <array>

// The image set of the current deposit, and what becomes of it when the
// deposit closes: the batch XML is written into the business-date folder,
// zipped with the cheque images into the Jox Ready folder and queued for the
// uploader. A batch that cannot be built or zipped is queued as a ".WTF"
// marker instead, so the failure reaches the host side too.
class MultiTiff
{
public:
    struct ImageRecord
    {
        int transNo = 0;
        QString transDate;
        QString sorterGroup;
        qint32 seqNo = 0;
        QString jpgFront;
        QString jpgRear;
        QString tifFront;
        QString tifRear;
    };

    static constexpr int RecordSlots = 100;
    // Records kept at most: one slot short of the array's last index.
    static constexpr int MaxRecords = RecordSlots - 2;
    static constexpr int ZipTries = 4;
    static inline const QString ZipFailureText = QStringLiteral(" - Error Executing zip.bat.");
    static inline const QString XmlFailureText = QStringLiteral(" - Error Building batch XML.");

    static MultiTiff &instance();

    void AddImageRecord(int transNo, const QString &transDate, const QString &sorterGroup,
        qint32 seqNo, const QString &jpgFront, const QString &jpgRear, const QString &tifFront,
        const QString &tifRear);
    void ResetImageRecords();
    bool AllImagesArrived() const;
    void OnAllImagesArrived();

    int recordCount() const { return m_count; }
    const ImageRecord &record(int index) const { return m_records.at(size_t(index)); }

    // The steps of the close, in the order they run.
    void GENTIFFZIP();
    void ProcessJPGZip();
    bool GenZipFile(
        const QString &zipPath, const QString &batchName, const QString &bussDate, int transNo);
    bool DoZip(const QString &zipPath, const QString &folder, const QString &batchName);
    QString WriteWTFFile(const QString &bussDate, int transNo, const QString &text);
    void DeleteIDXFile(const QString &batchName);

    // The batch XML file of the last close, for the log.
    QString xmlFilePath() const { return m_xmlFile; }

private:
    // The business-date folder's copy of a card payment's batch text, once
    // zipped, keeps the card number masked.
    void maskStagedCardNumber();
    // A batch that cannot be sent: its marker file and its queue row.
    void queueFailedBatch(
        const QString &batchName, const QString &bussDate, int transNo, const QString &text);

    std::array<ImageRecord, RecordSlots> m_records;
    int m_count = 0;
    QString m_xmlFile;
};
