// The daily import of the bank's account information files: during the hour
// of the wake-up time, every file of a known kind in the account information
// folder is imported and filed away into "Processed" or "Error".

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int AccountFileTickMs = 60000;

bool isAccountFileKind(const QString &fileName)
{
    const QString kind = fileName.left(3);
    return kind == QLatin1String("ACD") || kind == QLatin1String("ACF") || kind == QLatin1String("CCF")
           || kind == QLatin1String("CCD");
}

void ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + folder);
}

} // namespace

void CustomerEngine::startAccountFileTimer()
{
    tmrAccInfoFile->setInterval(AccountFileTickMs);
    tmrAccInfoFile->start();
}

void CustomerEngine::tmrAccInfoFile_Timer()
{
    const QTime now = Clock::instance().now().time();
    if (now.hour() != site().settings.WakeUpHour || now.minute() < site().settings.WakeUpMinute)
        return;
    // The import yields to the event loop; no second run may start meanwhile.
    tmrAccInfoFile->stop();
    try {
        const QString folder = site().settings.accInfoFolder;
        if (folder.isEmpty())
            throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("accInfoFolder is not set"));
        const QString processed = folder + site().settings.ProcessedFolder + QLatin1Char('/');
        const QString failed = folder + site().settings.ErrorFolder + QLatin1Char('/');
        ensureFolder(folder);
        ensureFolder(processed);

        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            if (!isAccountFileKind(file.fileName()))
                continue;
            const bool ok = forVellChequeMark(file.filePath());
            const QString target = ok ? processed : failed;
            if (!ok)
                ensureFolder(failed);
            // A file of the same name filed earlier gives way to the new one;
            // a card file is filed with its card numbers masked.
            QString notFiled;
            if (!fileAwayAccountInfo(file.filePath(), target, &notFiled))
                throw ZarnError(58, QStringLiteral("ZarnKiosk"), notFiled);
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(
            QStringLiteral("Error exists in the timer(TMRACCINFOFILE) event. The timer will STOP now."));
        tmrAccInfoFile->stop();
        logException(e, QStringLiteral("TMRACCINFOFILE"));
        return;
    }
    // The engine may have stopped while the files were read.
    if (EngineIsRunning)
        startAccountFileTimer();
}
