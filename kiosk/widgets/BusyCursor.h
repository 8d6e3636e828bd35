#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

// The busy pointer for the life of the guard, and the windows or frames, when
// some are given, disabled as long, so that nothing starts the work again
// meanwhile; one closed meanwhile is left alone. Without a GUI application the
// pointer is left alone.
class BusyCursor
{
public:
    explicit BusyCursor(QWidget *window);
    explicit BusyCursor(std::initializer_list<QWidget *> windows = {});
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QList<QPointer<QWidget>> m_windows;
    bool m_cursorSet = false;
};
