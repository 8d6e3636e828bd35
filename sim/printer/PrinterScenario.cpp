/*
 * Turns scenario JSON into the simulated printer's starting state, its timing values and a list of
 * later changes. One helper reads the state keys both for the starting state and for each change,
 * so the two accept the same keys. Changes stay as JSON text until applyTo() merges them into the
 * state of the moment.
 */
#include "sim/printer/PrinterScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Keys that are absent leave the state as it was, which lets a change name just what differs.
void applyObject(PrinterScenario::State &state, const QJsonObject &object)
{
    if (object.contains(QStringLiteral("paper")))
        state.paper = object.value(QStringLiteral("paper")).toString();
    if (object.contains(QStringLiteral("coverOpen")))
        state.coverOpen = object.value(QStringLiteral("coverOpen")).toBool();
    if (object.contains(QStringLiteral("responding")))
        state.responding = object.value(QStringLiteral("responding")).toBool();
    if (object.contains(QStringLiteral("unrecoverableError")))
        state.unrecoverableError = object.value(QStringLiteral("unrecoverableError")).toBool();
}
} // namespace

void PrinterScenario::applyTo(State &state, const QByteArray &json)
{
    applyObject(state, QJsonDocument::fromJson(json).object());
}

PrinterScenario PrinterScenario::fromJson(const QByteArray &json, QString *error)
{
    PrinterScenario scenario;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON that is not an object, such as an array, is refused too; the caller gets the
    // default scenario.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("scenario is not a JSON object: ") + parseError.errorString();
        return scenario;
    }
    const QJsonObject object = document.object();
    applyObject(scenario.state, object);
    // A missing or non-numeric value keeps the struct's default.
    scenario.ticketTakenAfterPolls =
        object.value(QStringLiteral("ticketTakenAfterPolls")).toInt(scenario.ticketTakenAfterPolls);
    scenario.quietMs = object.value(QStringLiteral("quietMs")).toInt(scenario.quietMs);
    const QJsonArray changes = object.value(QStringLiteral("changes")).toArray();
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        // The whole object is kept, afterCuts included, since applyObject() ignores keys it does
        // not know.
        scenario.changes.append({ change.value(QStringLiteral("afterCuts")).toInt(),
                                  QJsonDocument(change).toJson(QJsonDocument::Compact) });
    }
    return scenario;
}

PrinterScenario PrinterScenario::fromFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read scenario ") + fileName;
        return {};
    }
    return fromJson(file.readAll(), error);
}
