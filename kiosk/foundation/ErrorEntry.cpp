/*
 * Turns failures into one uniform log entry. A caught exception goes through errorInfoOf to become
 * an ErrorInfo, errorEntryText lays that out as text, and logErrorEntry writes it to the logger at
 * error level.
 */
#include "kiosk/foundation/ErrorEntry.h"

#include "kiosk/foundation/frmLogger.h"

QString errorEntryText(const ErrorInfo &error, const QString &procedure, const QString &extraLine)
{
    QString text = QStringLiteral("Error Number: ") + QString::number(error.number)
        + QStringLiteral("\r\nError Source: ") + error.source
        + QStringLiteral("\r\nError Description: ") + error.description;
    if (!extraLine.isEmpty())
        text += QStringLiteral("\r\n") + extraLine;
    text += QStringLiteral("\r\nProcedure: ") + procedure;
    return text;
}

void logErrorEntry(const ErrorInfo &error, const QString &procedure, const QString &extraLine)
{
    frmLogger::instance().Error(errorEntryText(error, procedure, extraLine));
}

void logException(const std::exception &e, const QString &procedure)
{
    logErrorEntry(errorInfoOf(e), procedure);
}

ErrorInfo errorInfoOf(const std::exception &e)
{
    // The cast looks at the object's real type, so a ZarnError caught as a plain std::exception
    // keeps its number and source.
    if (const auto *zarn = dynamic_cast<const ZarnError *>(&e))
        return zarn->info();
    return { 0, QStringLiteral("ZarnKiosk"), QString::fromUtf8(e.what()) };
}
