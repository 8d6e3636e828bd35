#pragma once

#include <QPointer>
#include <QWidget>

// The busy pointer for the life of the guard, and the window, when one is
// given, disabled as long; a window closed meanwhile is left alone. Without a
// GUI application the pointer is left alone.
class BusyCursor
{
public:
    explicit BusyCursor(QWidget *window = nullptr);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_cursorSet = false;
};
