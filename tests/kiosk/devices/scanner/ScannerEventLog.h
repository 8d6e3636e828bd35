/*
 * Keeps a log of the signals an object sends, so a test can check both their order and their
 * arguments. Watching connects each signal the object's class declares to one common slot, which
 * turns the sender's signal index back into a name.
 */
#pragma once

#include <QHash>
#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <map>
#include <memory>

// Records every event an object raises: their order in names, their
// arguments in a spy per event.
class ScannerEventLog : public QObject
{
    Q_OBJECT

public:
    void watch(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("raised()"));
        // Starting at methodOffset leaves out inherited signals such as destroyed.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            m_names.insert(i, QString::fromLatin1(method.name()));
            // The spy connects before the slot does, so the arguments are already stored when the
            // name appears in names.
            spies[QString::fromLatin1(method.name())] = std::make_unique<QSignalSpy>(object, method);
            connect(object, method, this, slot);
        }
    }

    // The first argument of the n-th raising of an event.
    QVariant arg(const QString &event, int n = 0, int index = 0) const
    {
        const auto it = spies.find(event);
        if (it == spies.end() || it->second->size() <= n)
            return {};
        return it->second->at(n).value(index);
    }
    // Empties the records but keeps the spies connected, so watching goes on.
    void clear()
    {
        names.clear();
        for (auto &spy : spies)
            spy.second->clear();
    }

    QStringList names;
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;

public slots:
    void raised() { names << m_names.value(senderSignalIndex()); }

private:
    QHash<int, QString> m_names;
};
