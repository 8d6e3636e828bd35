/*
 * Connects to the logger's NotifyEvent signal on construction and keeps each line it brings in a
 * list until destruction, so that a test can search or count what was logged meanwhile.
 */
#pragma once

#include "kiosk/foundation/frmLogger.h"

#include <QMetaObject>
#include <QStringList>

// Collects the logger's lines while it lives.
class LogRecorder
{
public:
    LogRecorder()
    {
        m_connection = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent,
                                        [this](const QString &line) { lines << line; });
    }
    // The lambda holds this object's address; without the disconnect a later log line would write
    // into a dead recorder.
    ~LogRecorder() { QObject::disconnect(m_connection); }

    // Whether a line holds the text.
    bool contains(const QString &text) const
    {
        for (const QString &line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};
