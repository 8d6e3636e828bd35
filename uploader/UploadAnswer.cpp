/*
 * Interprets the host's reply to an upload: whether it acknowledges the file, refuses it or is not
 * understood, and how that is worded for the log. The reply's code sorts it first; an
 * acknowledgement then counts for a file only if it also names that file's batch.
 */
#include "uploader/UploadAnswer.h"

#include "kiosk/foundation/TextFunctions.h"
#include "uploader/UploadAddress.h"

#include <QFileInfo>

UploadAnswer::UploadAnswer(const QString &reply) : m_reply(reply)
{
}

bool UploadAnswer::isAcknowledgement() const
{
    return code() == QLatin1String("000");
}

bool UploadAnswer::isRefusal() const
{
    return code() == QLatin1String("101") || code() == QLatin1String("102");
}

bool UploadAnswer::acknowledges(const QString &file) const
{
    // Only the last suffix is dropped, so "a.b.zip" gives "a.b".
    const QString batch = QFileInfo(UploadAddress::fileNameOf(file)).completeBaseName();
    // The file's batch name is cut to AcknowledgedBatchWidth before comparing, so longer names
    // that agree up to that width are not told apart.
    return isAcknowledgement() && !isMalformed() && !batch.isEmpty()
        && namedBatch() == batch.left(AcknowledgedBatchWidth);
}

QString UploadAnswer::whyNotTaken(const QString &file) const
{
    if (isMalformed())
        return QStringLiteral("malformed, longer than ") + QString::number(LongestAnswer)
            + QStringLiteral(" characters");
    // A refusal gives an empty text, just as an accepted file does, so an empty result alone does
    // not mean the file was taken.
    if (!isAcknowledgement())
        return isRefusal() ? QString() : QStringLiteral("not recognised");
    if (acknowledges(file))
        return QString();
    return namedBatch().isEmpty() ? QStringLiteral("names no batch")
                                  : QStringLiteral("names another batch");
}

QString UploadAnswer::forLog() const
{
    return PrintableText(m_reply, LoggedAnswerLength);
}

QString UploadAnswer::reason(const QString &refusal) const
{
    QString words = refusal;
    // The additions can follow one another, always in this order, with the host's own words last.
    if (stopsUploads())
        words += QStringLiteral(", no further uploads");
    if (asksForRetry())
        words += QStringLiteral(", to be tried again");
    if (!detail().isEmpty())
        words += QStringLiteral("; the host says: ") + PrintableText(detail(), LoggedAnswerLength);
    return words;
}
