#pragma once

#include "uploader/modUpload.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class InstanceLock;
class QTimer;

// The uploader's window, "Jox Uploader": a status line, the Program and
// Troubleshoot menus, and the periodic tick that decides what to do next.
class frmUpload : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmUpload(std::unique_ptr<modUpload> upload, QWidget *parent = nullptr);
    ~frmUpload() override;

    static const QString ProgramTitle;

    // The start-up: refuses a second instance of the program on this site,
    // then starts the uploader, and its timer when the arguments hold "/RUN".
    // False when another instance runs (the window is not to be shown).
    bool Form_Load(const QStringList &arguments);

    // One tick of the loop; the timer calls it, and so may tests.
    void timerUpload_Timer();

    void StartLoader_Click();
    void Exit_Click();
    void ViewLog_Click();
    void Reset_Click();

    void CloseUploader();
    void DisplayStatus(const QString &msg);

    bool started() const { return m_started; }
    bool timerRunning() const;
    bool closedDown() const { return m_closedDown; }
    QString statusText() const;
    modUpload &upload() { return *m_upload; }

    // Lets another start in the same process (tests) take the lock again.
    void releaseInstanceLock();

signals:
    void uploaderClosed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OpenUploader();
    void StartEndTimer(bool enabled, int eventType, int intervalMs);
    void Form_Unload();

    std::unique_ptr<modUpload> m_upload;
    std::unique_ptr<InstanceLock> m_instanceLock;
    QTimer *m_timerUpload = nullptr;
    QLabel *m_statusPanel = nullptr;
    bool m_started = false;
    int m_tickCountdown = 5;
    bool m_closeAfterUpload = false;
    bool m_closedDown = false;
};
