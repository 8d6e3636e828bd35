#pragma once

#include <QString>

class QWidget;

// The supervisor's report menu as the maintenance windows see it: the
// other-functions menu opens over it, prints to its report file, and brings
// it back when it closes; a restart closes it. The report menu implements it.
class ReportMenu
{
public:
    virtual ~ReportMenu() = default;

    // The menu's window, hidden while the other functions are in front.
    virtual QWidget &menuWindow() = 0;
    // The report file that the maintenance windows print from.
    virtual QString reportFile() const = 0;
    // Opens the report viewer on the log backup over the hidden menu.
    virtual void openLogBackup() = 0;
};
