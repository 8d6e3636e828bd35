#pragma once

#include <QString>

// Jox's answer to an upload, as the uploader reads it: a three-digit code,
// two flags ("Y" or "N") and a detail. "000" acknowledges the upload and
// names the batch taken in the detail's first 14 characters; "101" and
// "102" refuse it, the first flag asking that no further upload be made,
// the second that this one be tried again. The answer is the host's text:
// whatever it holds, it is only read, and reaches a log only printable.
class UploadAnswer
{
public:
    static constexpr int AcknowledgedBatchWidth = 14;
    // The code, the two flags and the 75-character detail.
    static constexpr int LongestAnswer = 80;

    explicit UploadAnswer(const QString &reply);

    QString text() const { return m_reply; }
    QString code() const { return m_reply.left(3); }
    bool isAcknowledgement() const;
    bool isRefusal() const;
    bool stopsUploads() const { return m_reply.mid(3, 1) == QLatin1String("Y"); }
    bool asksForRetry() const { return m_reply.mid(4, 1) == QLatin1String("Y"); }
    // The host's own words after the code and the flags.
    QString detail() const { return m_reply.mid(5).trimmed(); }

    // Longer than the format allows: whatever it begins with, it is not
    // taken as an answer.
    bool isMalformed() const { return m_reply.size() > LongestAnswer; }
    // The batch an acknowledgement names ("" when it names none).
    QString namedBatch() const { return m_reply.mid(5, AcknowledgedBatchWidth).trimmed(); }
    // An acknowledgement, well formed, that names the batch of this file
    // (its name without the extension).
    bool acknowledges(const QString &file) const;
    // What keeps an answer that does not acknowledge this file from being
    // taken, in words for the log ("" when it acknowledges it or refuses).
    QString whyNotTaken(const QString &file) const;

    // The answer as a log line may show it.
    QString forLog() const;
    // A refusal in words: what the kiosk calls it (refusal), what the flags
    // ask for, and what the host says.
    QString reason(const QString &refusal) const;

private:
    QString m_reply;
};
