#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

// Disables the viewer's button and keypad frames, with the busy pointer,
// while a search runs, so that no key starts another one meanwhile.
class ViewerSearchBusy
{
public:
    ViewerSearchBusy(std::initializer_list<QWidget *> frames)
    {
        for (QWidget *frame : frames) {
            frame->setEnabled(false);
            m_frames << frame;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ViewerSearchBusy()
    {
        QApplication::restoreOverrideCursor();
        for (const QPointer<QWidget> &frame : std::as_const(m_frames)) {
            if (frame)
                frame->setEnabled(true);
        }
    }
    ViewerSearchBusy(const ViewerSearchBusy &) = delete;
    ViewerSearchBusy &operator=(const ViewerSearchBusy &) = delete;

private:
    QList<QPointer<QWidget>> m_frames;
};
