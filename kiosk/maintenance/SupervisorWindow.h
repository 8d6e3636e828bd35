#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// The single program-wide instance of a supervisor window. show() loads it
// when it is not loaded and shows it modeless, so its opener stays usable
// behind it; a window that is open is only brought forward. The window
// unloads itself when it closes (Qt::WA_DeleteOnClose).
template <class Window> class SupervisorWindow
{
public:
    template <class... Args> static Window &show(Args &&...args)
    {
        if (!s_window) {
            s_window = new Window(std::forward<Args>(args)...);
            s_window->setAttribute(Qt::WA_DeleteOnClose);
        }
        s_window->show();
        s_window->raise();
        s_window->activateWindow();
        return *s_window;
    }

    // The loaded window; null when none is.
    static Window *current() { return s_window; }

private:
    static inline QPointer<Window> s_window;
};
