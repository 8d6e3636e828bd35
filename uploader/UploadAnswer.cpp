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
    const QString batch = QFileInfo(UploadAddress::fileNameOf(file)).completeBaseName();
    return isAcknowledgement() && !batch.isEmpty()
        && m_reply.mid(5, AcknowledgedBatchWidth).trimmed() == batch.left(AcknowledgedBatchWidth);
}

QString UploadAnswer::forLog() const
{
    return PrintableText(m_reply, LoggedAnswerLength);
}

QString UploadAnswer::reason(const QString &refusal) const
{
    QString words = refusal;
    if (stopsUploads())
        words += QStringLiteral(", no further uploads");
    if (asksForRetry())
        words += QStringLiteral(", to be tried again");
    if (!detail().isEmpty())
        words += QStringLiteral("; the host says: ") + PrintableText(detail(), LoggedAnswerLength);
    return words;
}
