#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The player of advertisement movies, as the advert player needs it: play a
// file in a widget of its own, stop and forget it, and say when it is
// playing and when it has ended.
class AdMediaBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~AdMediaBackend() override = default;

    virtual QWidget *videoWidget() = 0;
    virtual void play(const QString &fileName) = 0;
    // Stops the movie, empties the source and lets the file go.
    virtual void close() = 0;

signals:
    void playing();
    void mediaEnded();
};
