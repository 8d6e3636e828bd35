/*
 * Reads a JSON array of window and button pairs into the step list, where loading only fetches a
 * file's bytes and hands them to parsing, so both fail the same way: false, with the reason
 * written if the caller gave a string for it.
 */
#include "sim/supervisor/SupervisorScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}
} // namespace

bool SupervisorScenario::parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(error, QStringLiteral("Supervisor scenario is not JSON: ") + parseError.errorString());
    if (!document.isArray())
        return refuse(error, QStringLiteral("Supervisor scenario is not a list of steps"));
    QList<Step> steps;
    const QJsonArray list = document.array();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A non-object element becomes an empty object and a missing or non-string value an empty
        // string, so the one emptiness check catches them all.
        const QJsonObject object = list.at(i).toObject();
        const Step step { object.value(QStringLiteral("window")).toString(),
                          object.value(QStringLiteral("press")).toString() };
        if (step.window.isEmpty() || step.press.isEmpty())
            return refuse(error, QStringLiteral("Supervisor step %1 needs a window and a button to press").arg(i + 1));
        steps.append(step);
    }
    // Replaced only once the whole list has passed; a failed parse keeps the earlier steps.
    m_steps = steps;
    return true;
}

bool SupervisorScenario::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("Cannot read ") + fileName);
    return parse(file.readAll(), error);
}
