#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The program's title, version and description, the bank's logo and a legal
// warning, with a button that starts the system information tool.
class frmAbout : public QWidget
{
    Q_OBJECT

public:
    // startSystemInfo starts the system information tool, not waiting for it;
    // false when there is none or it did not start.
    explicit frmAbout(std::function<bool()> startSystemInfo, QWidget *parent = nullptr);

    QLabel *picLogo = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    // Starts the system information tool or says that it is unavailable.
    void StartSysInfo();
    void cmdOk_Click();

    // "Version major.minor.revision" of a version text.
    static QString versionText(const QString &version);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();

    std::function<bool()> m_startSystemInfo;
};
