#pragma once

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/maintenance/ReportMenu.h"

#include <QWidget>

// The report menu that the other-functions menu opens over: a plain window
// with the report menu's report file; the log backups asked of it are counted.
class TestReportMenu : public QWidget, public ReportMenu
{
public:
    TestReportMenu() { setAttribute(Qt::WA_DeleteOnClose); }

    QWidget &menuWindow() override { return *this; }
    QString reportFile() const override { return gSettings.ReportPath + QStringLiteral("output.txt"); }
    void openLogBackup() override { ++logBackups; }

    int logBackups = 0;
};
