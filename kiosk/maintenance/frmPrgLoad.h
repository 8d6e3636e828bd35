#pragma once

#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/VersionList.h"

#include <QString>
#include <QWidget>

#include <memory>

class InstallationPackage;
class OnScreenKeypad;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

// Program loading (screen 1) and version switching (screen 2), opened from
// the dual-control panel.
//
// Program versions live side by side in the backup folder (ProgramVersions):
// loading checks a signed program package and its transaction key, checks
// that its version is newer than the running one and the kept ones, runs the
// package's installer (with the argument vector "--target <folder>" and a
// time limit) into a folder of its own, backs up the database and records a
// pending switch to the new version; switching checks a kept version's files
// and database schema and records a pending switch to it. The switch applier
// completes either at the next start, then the version list and
// SYSTEM_PARAM name the new version. Both end with the engine stopped and the
// machine restarted.
class frmPrgLoad : public QWidget
{
    Q_OBJECT

public:
    enum Screen : qint16 { ProgramLoading = 1, VersionSwitching = 2 };

    // Shows the program-wide window on the screen (brought forward when it is
    // open already): the dual-control panel's one call for its buttons
    // "03 - MIV Program Loading" and "04 - MIV Program Version Switching".
    static frmPrgLoad &showScreen(qint16 whichScreen);
    static frmPrgLoad *current();

    explicit frmPrgLoad(qint16 whichScreen, QWidget *parent = nullptr);
    ~frmPrgLoad() override;

    // The installer's time limit, 20 minutes; tests shorten it.
    static inline int SetupTimeLimitMs = 1200000;

    qint16 WhichScreen = 0;

    QLabel *lblHeading = nullptr;
    QLabel *lblMsg = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;
    QGroupBox *fraEnterTransKey = nullptr;
    QLineEdit *txtTransKey = nullptr;
    QGroupBox *fraVersions = nullptr;
    QListWidget *lstSelVersion = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdClose = nullptr;
    QProgressBar *pgbStatus = nullptr;

    void cmdOk_Click();
    void cmdClose_Click();
    void cmdNumPad_Click(int Index);
    QString GetPassFile(const QString &packagePath);

private:
    void createControls();
    void Form_Load();
    void readVersionKeys();
    void setMessage(const QString &text);
    void progress(int value);
    void endOfWork();
    // A change recorded before waits for the restart: refused with a box
    // naming its version, and the window closes.
    bool changeWaiting();

    // Screen 1.
    void StartLoad();
    void LoadProgram(const QString &key);
    QString FindCDDrive();
    bool findPackage();
    bool CheckVersion(QString &currentVersion, QString &packageVersion, QString &packageDate);
    // The new version's date is the one its own list names once installed.
    bool BackupAndInstall(const QString &newVersion,
        const QString &currentVersion, const QString &sourceFolder);
    bool installNewVersion(const QString &newVersion);
    void deleteLoadedPackage();

    // Screen 2.
    void FillVersionList();
    void SwitchVersion();
    bool switchTo(const QString &selected, QString *databaseBackup);

    // Both: the running version's backup before the change (its database, and
    // its folder's file list checked or made), into a file that becomes the
    // version's database backup once the change is recorded.
    enum class RunningBackup { Done, Incomplete, Failed };
    RunningBackup backUpRunningVersion(
        const QString &runningVersion, QString *databaseBackup, QString *problem);
    // The engine stopped, the log, journal and database closed, the
    // supervisor's windows closed and the machine restarted.
    void restartForNewVersion();

    ProgramVersions m_versions;
    VersionList m_keys;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<InstallationPackage> m_package;
    QString m_packagePath;
    QString m_packageListPath;
    bool m_fromDownloadFolder = false;
};
