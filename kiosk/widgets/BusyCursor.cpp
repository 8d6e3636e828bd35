/*
 * Sets the wait cursor and disables the given windows on construction, and undoes both on
 * destruction.
 */
#include "kiosk/widgets/BusyCursor.h"

#include <QGuiApplication>

BusyCursor::BusyCursor(QWidget *window) : BusyCursor({ window })
{
}

BusyCursor::BusyCursor(std::initializer_list<QWidget *> windows)
{
    for (QWidget *window : windows) {
        if (!window)
            continue;
        window->setEnabled(false);
        m_windows << window;
    }
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

BusyCursor::~BusyCursor()
{
    // Qt stacks override cursors, so each guard takes back just its own and nested guards unwind
    // in order.
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window)
            window->setEnabled(true);
    }
}
