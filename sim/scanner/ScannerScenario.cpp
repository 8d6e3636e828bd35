/*
 * Turns a scenario's JSON text or file into a ScannerScenario, on top of the defaults its struct
 * declares. Missing keys and values of the wrong type are no failure: they fall back to a default
 * or to empty. An unreadable file, or a text whose root is no object, fills error.
 */
#include "sim/scanner/ScannerScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ScannerScenario ScannerScenario::fromJson(const QByteArray &json, QString *error)
{
    ScannerScenario scenario;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("scenario is not a JSON object: ") + parseError.errorString();
        // What goes back here is the default scenario with no batches; a caller tells it from a
        // real empty one by error, which success leaves untouched.
        return scenario;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue &batchValue : root.value(QStringLiteral("batches")).toArray()) {
        QList<Cheque> batch;
        for (const QJsonValue &chequeValue : batchValue.toArray()) {
            const QJsonObject object = chequeValue.toObject();
            Cheque cheque;
            cheque.codeLine = object.value(QStringLiteral("codeline")).toString();
            cheque.images = object.value(QStringLiteral("images")).toString(QStringLiteral("onboard"));
            cheque.fault = object.value(QStringLiteral("fault")).toString();
            batch << cheque;
        }
        scenario.batches << batch;
    }
    // The field's present value serves as the fallback, so the default stays in the header alone.
    scenario.pockets = root.value(QStringLiteral("pockets")).toString(scenario.pockets);
    scenario.missing24V = root.value(QStringLiteral("missing24v")).toBool(false);
    scenario.feederEngaged = root.value(QStringLiteral("feederEngaged")).toBool(false);
    scenario.stepMs = root.value(QStringLiteral("stepMs")).toInt(scenario.stepMs);
    scenario.sortWaitMs = root.value(QStringLiteral("sortWaitMs")).toInt(scenario.sortWaitMs);
    return scenario;
}

ScannerScenario ScannerScenario::fromFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + fileName;
        return {};
    }
    return fromJson(file.readAll(), error);
}
