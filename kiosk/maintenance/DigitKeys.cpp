#include "kiosk/maintenance/DigitKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

void DigitKeys::install(QLineEdit *field)
{
    field->installEventFilter(new DigitKeys(field));
}

bool DigitKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    if (typed.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))
        return false;
    if (typed == QLatin1String("*")) {
        field->setText(field->text() + QLatin1Char('0'));
        field->setCursorPosition(int(field->text().size()));
        // insert() keeps to the typing limit, as the typed key would.
        field->insert(QStringLiteral("0"));
    }
    return true;
}
