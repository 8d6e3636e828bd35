#include "kiosk/widgets/BusyCursor.h"

#include <QGuiApplication>

BusyCursor::BusyCursor(QWidget *window) : m_window(window)
{
    if (m_window)
        m_window->setEnabled(false);
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
    if (m_window)
        m_window->setEnabled(true);
}
