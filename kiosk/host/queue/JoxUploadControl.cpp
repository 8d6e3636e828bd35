#include "kiosk/host/queue/JoxUploadControl.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/queue/KeptBatch.h"
#include "kiosk/host/queue/JoxUploadAgent.h"
#include "kiosk/host/queue/KioskUploadQueue.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString &uploaderProgramOverride()
{
    static QString path;
    return path;
}

// The batch file kinds the clean-up looks at; the extension must match exactly.
bool isBatchFileKind(const QString &extension)
{
    return extension == QLatin1String("WTF") || extension == QLatin1String("ZIP")
        || extension == QLatin1String("TIF") || extension == QLatin1String("IDX");
}

} // namespace

JoxUploadControl::JoxUploadControl(JoxUploadAgent *agent)
    : m_agent(agent)
{ }

QString JoxUploadControl::uploaderProgram()
{
    if (!uploaderProgramOverride().isEmpty())
        return uploaderProgramOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zarnUpload");
}

void JoxUploadControl::setUploaderProgram(const QString &path)
{
    uploaderProgramOverride() = path;
}

bool JoxUploadControl::JoxShutdown(const QString &cmd)
{
    return InsertQueueControlRow(
        cmd + QStringLiteral("%1").arg(m_limits.wait4Send, 2, 10, QLatin1Char('0')));
}

bool JoxUploadControl::JoxStartup()
{
    SaveCanWork(true);
    if (m_agent)
        m_agent->setJoxClientCanWork(true);
    // An old stop request left in the queue would stop the new uploader at its first tick.
    // The uploader is told the site explicitly: it does not look at its working folder.
    DeleteQueueHead();
    const QString program = uploaderProgram();
    const bool started
        = QProcess::startDetached(program, { QStringLiteral("--home"), gSettings.AppPath, UploaderRunArgument },
                                  gSettings.AppPath);
    if (!started)
        frmLogger::instance().Error(
            QStringLiteral("JoxStartup: the uploader could not be started: ") + program);
    if (m_agent)
        m_agent->setUploaderHalted(false);
    return started;
}

void JoxUploadControl::TotalChequeProcess(int noOfCheque)
{
    if (!UploadsFailing)
        return;
    FailedCheques += noOfCheque;
    FailedDeposits += 1;
    if ((FailedCheques >= FailedChequeThreshold || FailedDeposits >= FailedDepositThreshold)
        && m_agent)
        m_agent->markJoxFailed();
    if (m_agent)
        m_agent->armJoxFailureWait();
}

void JoxUploadControl::ResetChequeProcess()
{
    const QDate cutOff = fntCutOffTime().date();
    const qint64 cutOffNumber = cutOff.year() * 10000LL + cutOff.month() * 100 + cutOff.day();
    FailedCheques = 0;
    FailedDeposits = 0;
    UploadsFailing = false;

    const QDir ready(gSettings.JoxReadyPath);
    const QStringList names = ready.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        if (!isBatchFileKind(extension))
            continue;
        bool isNumber = false;
        const QString dateText = name.mid(2, 8);
        const qint64 number = dateText.toLongLong(&isNumber);
        if (!isNumber || dateText.size() != 8 || !dateText.at(0).isDigit()) {
            frmLogger::instance().Warn(
                QStringLiteral("ResetChequeProcess: no date in the name, left: ") + name);
            continue;
        }
        if (number > cutOffNumber)
            continue;
        if (extension == QLatin1String("WTF")) {
            moveReadyFile(name);
            continue;
        }
        // A batch leaves the Ready folder only once the host has acknowledged it.
        bool failed = false;
        const QString zipData = gSettings.JoxReadyPath + name.left(dot) + QStringLiteral(".ZIP");
        if (!IsUploadAcknowledged(zipData, &failed)) {
            if (!failed)
                frmLogger::instance().Warn(
                    QStringLiteral("ResetChequeProcess: not acknowledged by the host, left: ")
                    + gSettings.JoxReadyPath + name);
            continue;
        }
        if (extension == QLatin1String("ZIP"))
            keepAcknowledgedZip(name);
        else
            moveReadyFile(name);
    }

    const int kept = ClearFinishedQueueRows();
    if (kept > 0)
        frmLogger::instance().Warn(
            QStringLiteral("ResetChequeProcess: queued uploads kept: ") + QString::number(kept));
}

void JoxUploadControl::moveReadyFile(const QString &name)
{
    const QString source = gSettings.JoxReadyPath + name;
    QFile file(source);
    if (file.rename(gSettings.JoxDonePath + name))
        return;
    frmLogger::instance().Error(source + QLatin1Char(' ') + file.errorString());
    // Only finished files get here: one that cannot be moved is not kept twice.
    QFile::remove(source);
}

void JoxUploadControl::keepAcknowledgedZip(const QString &name)
{
    // The kept copy holds the card number masked, as the uploader keeps it; a
    // zip that cannot be kept stays in the Ready folder, where the uploader's
    // next start keeps it. One kept already is not kept twice.
    if (QFileInfo::exists(gSettings.JoxDonePath + name)) {
        moveReadyFile(name);
        return;
    }
    QString error;
    if (!KeptBatch::keep(gSettings.JoxReadyPath + name, gSettings.JoxDonePath + name, &error))
        frmLogger::instance().Error(QStringLiteral("ResetChequeProcess: not kept, left: ")
            + gSettings.JoxReadyPath + name + QStringLiteral(" ") + error);
}

void JoxUploadControl::JoxUploadAlive(int first, int second, bool &alive)
{
    if (first < m_limits.uploadFailLimit && second < m_limits.uploadFailChequeLimit) {
        alive = true;
        return;
    }
    UploadsFailing = true;
    if (m_agent) {
        m_agent->markJoxFailed();
        m_agent->setJoxState(8);
    }
    frmLogger::instance().Error(QStringLiteral("joxerr"));
    alive = false;
}
