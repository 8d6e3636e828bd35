#pragma once

#include <QMainWindow>

class QAction;
class QPlainTextEdit;

// The kiosk program's main window: the operator's menus and the log view, and
// the owner of the engine that drives the customer's screens and devices.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);

    static QString caption();

    // Reads the command line as the window loads: "/RUN" anywhere starts the
    // engine at once, then "/NOSCREEN" anywhere unticks Show screen.
    void Form_Load(const QStringList &arguments);

    void StartEngine();
    bool engineRunning() const { return m_engineRunning; }

    QAction *mnuShowScreen = nullptr;
    QPlainTextEdit *txtLog = nullptr;

private:
    void mLogger_NotifyEvent(const QString &Message);
    void buildMenus();

    bool m_engineRunning = false;
};
