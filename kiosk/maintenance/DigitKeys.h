#pragma once

#include <QObject>

class QLineEdit;

// Keyboard typing in a number field of the maintenance windows: digits pass,
// "*" types a double zero (a "0" goes to the end of the text at once and the
// key itself becomes a "0", which the field's typing limit may still refuse),
// and every other character key, Backspace included, is swallowed. Keys that
// type nothing (arrows, Tab) keep their usual work.
class DigitKeys : public QObject
{
    Q_OBJECT

public:
    // Filters the field's keys for as long as the field lives.
    static void install(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
