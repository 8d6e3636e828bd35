#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the simulated printer is like and what happens to it, read from a JSON
// file:
//   {
//     "paper": "ok" | "near-end" | "out",
//     "coverOpen": false,
//     "responding": true,           // false: status requests get no answer
//     "unrecoverableError": false,
//     "ticketTakenAfterPolls": 20,  // presenter polls until the customer takes
//                                   // a presented ticket; -1: never taken
//     "quietMs": 1500,              // a receipt is complete when the line has
//                                   // been quiet this long after a cut
//     "changes": [ { "afterCuts": 2, "paper": "near-end" }, ... ]
//   }
// Each change holds any of the state keys above and applies once the printer
// has made that many cuts.
struct PrinterScenario
{
    struct State
    {
        QString paper = QStringLiteral("ok");
        bool coverOpen = false;
        bool responding = true;
        bool unrecoverableError = false;
    };
    struct Change
    {
        int afterCuts = 0;
        QByteArray json; // the keys of the state that change
    };

    State state;
    int ticketTakenAfterPolls = 20;
    int quietMs = 1500;
    QList<Change> changes;

    static PrinterScenario fromJson(const QByteArray &json, QString *error = nullptr);
    static PrinterScenario fromFile(const QString &fileName, QString *error = nullptr);

    // Applies the keys of a JSON object to a state.
    static void applyTo(State &state, const QByteArray &json);
};
