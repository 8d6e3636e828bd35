#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Disables a window and shows the busy pointer for the life of the guard; a
// window closed meanwhile is left alone.
class WindowBusy
{
public:
    explicit WindowBusy(QWidget *window) : m_window(window)
    {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WindowBusy()
    {
        QApplication::restoreOverrideCursor();
        if (m_window)
            m_window->setEnabled(true);
    }
    WindowBusy(const WindowBusy &) = delete;
    WindowBusy &operator=(const WindowBusy &) = delete;

private:
    QPointer<QWidget> m_window;
};
