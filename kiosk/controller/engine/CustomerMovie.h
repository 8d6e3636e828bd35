#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What the customer screen needs of the movie that fills it: load a movie,
// jump to a frame label, read and write its text variables, and hear the
// commands it sends back. The QML screen is one such movie; the scripted
// customer of the tests and the demo is another.
class CustomerMovie : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CustomerMovie() override = default;

    // The widget that shows the movie, or nullptr when nothing is shown.
    virtual QWidget *widget() = 0;

    // Loads the movie file; false (and a log line) when it cannot be loaded.
    virtual bool LoadMovie(const QString &fileName) = 0;
    virtual QString movieFile() const = 0;

    // Shows the frame with that label; the target is "/" for the main timeline.
    virtual void TGotoLabel(const QString &target, const QString &label) = 0;
    virtual QString currentLabel() const = 0;

    virtual void SetVariable(const QString &name, const QString &value) = 0;
    virtual QString GetVariable(const QString &name) const = 0;

signals:
    // A command of the customer: a button, a key, a choice.
    void FSCommand(const QString &command, const QString &args);
};
