/*
 * Reads the JSON form of the Jox host's scenario. Missing keys, or values of another type, leave
 * their field empty, and the host then falls back on its built-in answers.
 */
#include "sim/hosts/JoxScenario.h"

#include <QJsonArray>

namespace {
QList<HostReplyStep> stepsFrom(const QJsonValue &value)
{
    QList<HostReplyStep> steps;
    // A single step may stand without its array and counts as a list of one. In an array, an entry
    // that is no object becomes a step with the defaults: status 200 and no text.
    if (value.isArray()) {
        for (const QJsonValue &step : value.toArray())
            steps << HostReplyStep::fromJson(step.toObject());
    } else if (value.isObject()) {
        steps << HostReplyStep::fromJson(value.toObject());
    }
    return steps;
}
} // namespace

JoxScenario JoxScenario::fromJson(const QJsonObject &object)
{
    JoxScenario scenario;
    const QJsonObject files = object.value(QStringLiteral("files")).toObject();
    // Contents are stored one byte per character, so only Latin-1 characters survive.
    for (auto it = files.begin(); it != files.end(); ++it)
        scenario.files.insert(it.key(), it.value().toString().toLatin1());
    scenario.filesFolder = object.value(QStringLiteral("filesFolder")).toString();
    const QJsonObject faults = object.value(QStringLiteral("downloadFaults")).toObject();
    for (auto it = faults.begin(); it != faults.end(); ++it)
        scenario.downloadFaults.insert(it.key(), HostReplyStep::fromJson(it.value().toObject()));
    scenario.linkTest = stepsFrom(object.value(QStringLiteral("linkTest")));
    scenario.uploads = stepsFrom(object.value(QStringLiteral("uploads")));
    scenario.uploadFolder = object.value(QStringLiteral("uploadFolder")).toString();
    return scenario;
}
