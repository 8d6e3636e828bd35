/*
 * Appends time-stamped lines to a daily, numbered log file that is opened and closed again for
 * each line. Everything goes through the one shared instance, which holds the program folder, the
 * current number and the last file name. The folder has to be set before the first line, since
 * paths are built by plain concatenation.
 */
#include "uploader/UploaderLog.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

UploaderLog &UploaderLog::instance()
{
    static UploaderLog log;
    return log;
}

void UploaderLog::setProgramFolder(const QString &folder)
{
    m_programFolder = folder;
}

QString UploaderLog::folder() const
{
    return m_programFolder + QStringLiteral("Logs/");
}

void UploaderLog::reset()
{
    m_sequence = 0;
    m_currentFileName.clear();
}

// The day is read at each call, so the first line after midnight opens a new file, but the number
// carries on from the day before.
QString UploaderLog::fileNameFor(int sequence) const
{
    return folder() + QStringLiteral("Jox") + Clock::instance().today().toString(QStringLiteral("ddMMyyyy"))
        + QLatin1Char('_') + QString::number(sequence) + QStringLiteral(".Log");
}

void UploaderLog::write(const QString &text)
{
    // The name is fixed before the size check, so a rotation below cannot redirect the current
    // line. A missing file has size 0 and does not rotate.
    const QString fileName = fileNameFor(m_sequence);
    m_currentFileName = fileName;
    // This line still goes to the full file; the next one starts the next.
    if (QFileInfo(fileName).size() > RotationSize) {
        ++m_sequence;
        if (m_sequence > LastSequence)
            m_sequence = 0;
    }

    const QByteArray line = (Clock::instance().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                             + QStringLiteral(" - ") + text + QStringLiteral("\r\n"))
                                .toUtf8();
    QFile file(fileName);
    // The folder is created only after a first failed open, which spares the usual line a
    // directory check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QDir().mkpath(folder());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    file.write(line);
}

void WriteUploadLog(const QString &text)
{
    UploaderLog::instance().write(text);
}

// The parts are joined into one text, so the whole entry carries a single time stamp although it
// spans several lines.
void writeUploadErrorEntry(const ErrorInfo &error, const QString &procedure, const QString &statement,
                           const QString &firstLine)
{
    QString text = errorEntryText(error, procedure,
                                  statement.isEmpty() ? QString() : QStringLiteral("SQL Statement: ") + statement);
    if (!firstLine.isEmpty())
        text = firstLine + QStringLiteral("\r\n") + text;
    WriteUploadLog(text);
}
