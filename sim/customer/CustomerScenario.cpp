/*
 * Turns scenario JSON into lists of answers by frame label and hands them out one by one. load
 * reads a file and leaves the rest to parse, which checks the whole text before it replaces the
 * answers held. next then moves a separate counter for each label, so the lists themselves are not
 * changed by playing them.
 */
#include "sim/customer/CustomerScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}
} // namespace

bool CustomerScenario::parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, QStringLiteral("Scenario is not JSON: ") + parseError.errorString());
    if (!document.isObject())
        return fail(error, QStringLiteral("Scenario is not an object keyed by frame label"));
    // Filled apart from m_answers, so a scenario refused half way leaves the earlier one and its
    // counters untouched.
    QHash<QString, QList<Answer>> answers;
    const QJsonObject labels = document.object();
    for (auto label = labels.begin(); label != labels.end(); ++label) {
        if (!label.value().isArray())
            return fail(error, QStringLiteral("Answers of ") + label.key() + QStringLiteral(" are not a list"));
        for (const QJsonValue &value : label.value().toArray()) {
            Answer answer;
            if (value.isNull()) {
                // A null still takes a place in the list, as an empty answer; without it the
                // answers after it would come one showing too soon.
                answers[label.key()].append(answer);
                continue;
            }
            const QJsonObject object = value.toObject();
            const bool hasCommand = object.value(QStringLiteral("command")).isString();
            const bool hasTouch = object.value(QStringLiteral("touch")).isString();
            const bool hasFill = object.value(QStringLiteral("fill")).isString();
            // One of the three must be there as a string; "set" or "args" alone is refused.
            if (!value.isObject() || (!hasCommand && !hasTouch && !hasFill))
                return fail(error, QStringLiteral("An answer of ") + label.key() + QStringLiteral(" has no command"));
            answer.command = object.value(QStringLiteral("command")).toString();
            answer.touch = object.value(QStringLiteral("touch")).toString();
            answer.fill = object.value(QStringLiteral("fill")).toString();
            answer.args = object.value(QStringLiteral("args")).toString();
            const QJsonObject set = object.value(QStringLiteral("set")).toObject();
            // Values have to be JSON strings, since toString gives an empty string for a number.
            for (auto variable = set.begin(); variable != set.end(); ++variable)
                answer.set.append({ variable.key(), variable.value().toString() });
            answers[label.key()].append(answer);
        }
    }
    m_answers = answers;
    m_used.clear();
    return true;
}

bool CustomerScenario::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read ") + fileName);
    return parse(file.readAll(), error);
}

CustomerScenario::Answer CustomerScenario::next(const QString &label)
{
    const auto answers = m_answers.constFind(label);
    if (answers == m_answers.constEnd())
        return {};
    // Starts at 0 for a label not asked for before. With two answers the calls give the first, the
    // second, and from then on an empty one.
    int &used = m_used[label];
    if (used >= answers->size())
        return {};
    return answers->at(used++);
}
