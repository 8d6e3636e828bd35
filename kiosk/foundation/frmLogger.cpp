/*
 * Sends log lines to listeners through NotifyEvent and, depending on the settings, to a file and
 * the system log. The single instance loads its settings when first used; init then reloads them,
 * backs up the old log and opens the file for the new run. Error, Warn and Info all pass through
 * WriteLogLine, which opens the file itself when it is closed. Other methods can therefore close
 * the file whenever its name or use changes, and the next line opens it again.
 */
#include "kiosk/foundation/frmLogger.h"

#include "kiosk/foundation/SystemControl.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"

#include <QFile>
#include <QFileInfo>

#include <syslog.h>

namespace {

// Windows' CBool of a stored text: a boolean word or a number.
bool parseBoolean(const QString &text, bool *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // The caller's value is untouched when the text is neither a word nor a number. "0" gives
    // false and any other number true.
    if (ok)
        *value = number != 0;
    return ok;
}

// How a flag is stored: the words CBool reads back.
QString storedBoolean(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool parseNumber(const QString &text, int *value)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (ok)
        *value = int(qRound(number));
    return ok;
}

} // namespace

frmLogger &frmLogger::instance()
{
    // Created on first use and never deleted, so logging works until the process ends. Code called
    // during this loading must not call instance() itself, as the static is not initialised yet.
    static frmLogger *logger = [] {
        auto *created = new frmLogger;
        created->loadSettingsOrDefaults();
        return created;
    }();
    return *logger;
}

QString frmLogger::defaultLogFileName() const
{
    // The parts are joined without a separator, so the folder must end with one.
    return m_programFolder + QStringLiteral("events.log");
}

void frmLogger::setFolders(const QString &programFolder, const QString &logFolder)
{
    // A log file that was not stored is the program folder's: it moves with it.
    Settings settings = m_settings;
    // Must be compared before m_programFolder changes, because defaultLogFileName() is built from
    // it. Afterwards a default name would look like a stored one.
    const bool defaultFile = settings.logFileName == defaultLogFileName();
    m_programFolder = programFolder;
    m_logFolder = logFolder;
    if (defaultFile) {
        settings.logFileName = defaultLogFileName();
        setSettings(settings);
    }
}

void frmLogger::init()
{
    loadSettingsOrDefaults();
    // The backup has to come before OpenLogFile, which may empty the file and with it the previous
    // run's lines.
    BackupEventLog(Clock::instance().now());
    OpenLogFile();
    Info(GetWindowsVersion());
    Info(QStringLiteral("Log starts here."));
}

void frmLogger::loadSettingsOrDefaults()
{
    // LoadLogSettings returns true when it failed, not when it succeeded.
    if (LoadLogSettings(StartUpSection)) {
        showMessage(QString(), QStringLiteral("Cannot load settings: using defaults"),
                    Prompter::Icon::Exclamation);
        LoadLogSettings(DummySection);
    }
}

void frmLogger::Error(const QString &str)
{
    WriteLogLine(str, LevelError);
}

void frmLogger::Warn(const QString &str)
{
    WriteLogLine(str, LevelWarn);
}

void frmLogger::Info(const QString &str)
{
    WriteLogLine(str, LevelInfo);
}

bool frmLogger::DeviceClose()
{
    // Written before closing, because a line logged afterwards would open the file again.
    Info(QStringLiteral("Log ends here."));
    closeLogFile();
    return false;
}

void frmLogger::setSettings(const Settings &settings)
{
    // Only a change of the file's name or use closes it; other settings take effect while it stays
    // open.
    if (settings.logOnFile != m_settings.logOnFile || settings.logFileName != m_settings.logFileName)
        closeLogFile();
    m_settings = settings;
}

void frmLogger::closeLogFile()
{
    if (m_file.isOpen())
        m_file.close();
}

QString frmLogger::LogLine(int level, const QDateTime &when, const QString &text)
{
    QString mark;
    switch (level) {
    case LevelInfo: mark = QStringLiteral("- "); break;
    case LevelWarn: mark = QStringLiteral("W "); break;
    // Any level other than info and warning is marked as an error, matching the test for the
    // system log in WriteLogLine.
    default: mark = QStringLiteral("E "); break;
    }
    return mark + when.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ')
        + when.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" :") + text;
}

QString frmLogger::backupFileName(const QString &logPath, const QDateTime &when)
{
    // With the folder "/logs/", 9 March 2024 at 14:05 gives "/logs/Ev0903241405.log". Two starts
    // within one minute share a name, and the later backup replaces the earlier.
    return logPath + QStringLiteral("Ev") + when.toString(QStringLiteral("ddMMyyHHmm")) + QStringLiteral(".log");
}

void frmLogger::WriteLogLine(const QString &text, int level)
{
    const QString line = LogLine(level, Clock::instance().now(), text);
    if (level != LevelInfo && level != LevelWarn && m_settings.logErrorOnNt == 1) {
        const QByteArray message = text.toUtf8();
        openlog("ZarnKiosk", LOG_PID, LOG_USER);
        // The text goes in as an argument and not as the format, so a percent sign in it is
        // printed as it is.
        syslog(LOG_ERR, "%s", message.constData());
        closelog();
    }
    emit NotifyEvent(line);
    if (!m_settings.logOnFile)
        return;
    // A line that cannot be appended is dropped: it has reached the main
    // window already, and the log must never stop the kiosk.
    if (!m_file.isOpen()) {
        m_file.setFileName(m_settings.logFileName);
        // Appends whatever overwriteAtRestart says. Only OpenLogFile truncates, so opening again
        // in the middle of a run keeps the lines already written.
        if (!m_file.open(QIODevice::Append | QIODevice::WriteOnly))
            return;
    }
    // Flushing after each line hands it to the system at once, so it is not lost in the program's
    // buffer if the kiosk stops abruptly.
    if (m_file.write((line + QStringLiteral("\r\n")).toUtf8()) < 0 || !m_file.flush())
        closeLogFile(); // the next line tries a new open
}

void frmLogger::BackupEventLog(const QDateTime &Mydate)
{
    if (!m_settings.logOnFile)
        return;
    const QString backup = backupFileName(m_logFolder, Mydate);
    // QFile::copy does not overwrite, so a backup of the same name must be removed first.
    if (QFile::exists(backup)) {
        QFile::setPermissions(backup, QFile::permissions(backup) | QFileDevice::WriteOwner);
        QFile::remove(backup);
    }
    if (QFile::exists(m_settings.logFileName))
        QFile::copy(m_settings.logFileName, backup);
}

bool frmLogger::LoadLogSettings(const QString &section)
{
    Settings loaded;
    const auto get = [&section](const char *key, const QString &fallback) {
        return RegistrySettings::GetSetting(AppName, section, QString::fromLatin1(key), fallback);
    };
    // Values are parsed into a local record and the first bad one ends the chain. m_settings is
    // replaced only when all four were readable.
    bool failed = !parseBoolean(get("log on file", QStringLiteral("False")), &loaded.logOnFile)
        || !parseBoolean(get("log nowhere", QStringLiteral("True")), &loaded.logNowhere)
        || !parseNumber(get("overwrite file", QStringLiteral("1")), &loaded.overwriteAtRestart)
        || !parseNumber(get("log on NT log", QStringLiteral("0")), &loaded.logErrorOnNt);
    if (failed) {
        // The controls keep what was read before the bad key; the caller
        // falls back to the defaults.
        return true;
    }
    // The fallback is the default name for the current program folder, which lets setFolders
    // recognise it later and move it.
    loaded.logFileName = get("log file name", defaultLogFileName());
    setSettings(loaded);
    return false;
}

void frmLogger::SaveLogSettings(const QString &section)
{
    // The key names must stay the same as those in LoadLogSettings; a key that differs would be
    // read back as its default.
    RegistrySettings::SaveSetting(AppName, section, QStringLiteral("log on file"), storedBoolean(m_settings.logOnFile));
    RegistrySettings::SaveSetting(AppName, section, QStringLiteral("log nowhere"), storedBoolean(m_settings.logNowhere));
    RegistrySettings::SaveSetting(AppName, section, QStringLiteral("overwrite file"),
                                  QString::number(m_settings.overwriteAtRestart));
    RegistrySettings::SaveSetting(AppName, section, QStringLiteral("log on NT log"),
                                  QString::number(m_settings.logErrorOnNt));
    RegistrySettings::SaveSetting(AppName, section, QStringLiteral("log file name"), m_settings.logFileName);
}

void frmLogger::OpenLogFile()
{
    const QString name = m_settings.logFileName;
    const QFileInfo info(name);
    // An existing file without write permission would make the open below fail, so the permission
    // is added first.
    if (info.exists() && !info.isWritable() && info.isFile())
        QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    // Closed before the new name is set, since a QFile that is already open cannot be opened
    // again.
    closeLogFile();
    if (!m_settings.logOnFile)
        return;
    m_file.setFileName(name);
    // The value 1 starts an empty file; any other value continues the existing one.
    const QIODevice::OpenMode mode = m_settings.overwriteAtRestart == 1
        ? QIODevice::WriteOnly | QIODevice::Truncate
        : QIODevice::WriteOnly | QIODevice::Append;
    if (!m_file.open(mode)) {
        // Not reachable for the rest of the run; the stored setting stays.
        m_settings.logOnFile = false;
        m_settings.logNowhere = true;
    }
}
