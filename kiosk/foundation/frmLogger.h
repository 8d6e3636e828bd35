#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>

// The program's diagnostic log. Every line goes to the main window through
// NotifyEvent and, when file logging is on, to the log file. The file stays
// open between lines (opening and closing it for each of the kiosk's many
// lines costs more than the rest of the line's work) and each line is
// handed to the system as it is written, so a reader or a crash loses none.
class frmLogger : public QObject
{
    Q_OBJECT

public:
    enum Level { LevelError = 1, LevelWarn = 2, LevelInfo = 4 };

    // What the settings dialog's controls hold.
    struct Settings
    {
        bool logOnFile = false; // optEnableLogFile
        bool logNowhere = true; // optLogNoWhere
        int overwriteAtRestart = 1; // chkOverwriteAtRestart
        int logErrorOnNt = 0; // chkLogErrorOnNT
        QString logFileName; // txtLogFileName
    };

    static inline const QString AppName = QStringLiteral("frmlogger");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");

    static frmLogger &instance();

    void init();
    void Error(const QString &str);
    void Warn(const QString &str);
    void Info(const QString &str);
    bool DeviceClose();
    void BackupEventLog(const QDateTime &Mydate);

    // The program's folder, where the log file is when none is stored, and
    // the log folder, where its backups go: given by whoever reads the site.
    void setFolders(const QString &programFolder, const QString &logFolder);

    // The settings as the dialog edits them.
    Settings settings() const { return m_settings; }
    void setSettings(const Settings &settings);
    QString defaultLogFileName() const;

    // Returns true when the stored settings could not be read.
    bool LoadLogSettings(const QString &section);
    void SaveLogSettings(const QString &section);
    void OpenLogFile();

    static QString LogLine(int level, const QDateTime &when, const QString &text);
    static QString backupFileName(const QString &logPath, const QDateTime &when);

signals:
    void NotifyEvent(const QString &Message);

private:
    void WriteLogLine(const QString &text, int level);
    void closeLogFile();
    // Loads the stored settings, falling back to the defaults with a message.
    void loadSettingsOrDefaults();

    Settings m_settings;
    QFile m_file;
    QString m_programFolder;
    QString m_logFolder;
};
