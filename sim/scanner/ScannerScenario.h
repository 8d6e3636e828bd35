#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the simulated scanner does, read from a JSON scenario:
//
// {
//   "batches": [                     one batch per opening of the gate; an
//                                    empty one (or none left): the customer
//                                    places nothing, and the scanner reports
//                                    its insertion time-out (message 19) once
//                                    the first-document wait the kiosk set
//                                    ("@S_TO") has passed
//     [ { "codeline": "o000123o024d0001t1234567890o01",
//         "images": "onboard",       "onboard" (stored by the scanner, STORED
//                                    notice), "message" (notice 23, stored on
//                                    the kiosk's STORE), "missing" (none come),
//                                    "storefail" (STORE fails)
//         "fault": "" } ]            "" none, "jam", "jamunavailable",
//   ],                               "doublefeed", "pocketchange"
//   "pockets": "....",               pocket status, one character per pocket:
//                                    "." room, "!" full
//   "missing24v": false,             the end-of-batch status says 24 V missing
//   "feederEngaged": false,          ... and the user slot engaged
//   "stepMs": 20,                    pause between the scanner's steps
//   "sortWaitMs": 10000              how long a parked cheque waits to be
//                                    sorted before it is done anyway
// }
struct ScannerScenario
{
    struct Cheque
    {
        QString codeLine;
        QString images = QStringLiteral("onboard");
        QString fault;
    };

    QList<QList<Cheque>> batches;
    QString pockets = QStringLiteral("....");
    bool missing24V = false;
    bool feederEngaged = false;
    int stepMs = 20;
    int sortWaitMs = 10000;

    static ScannerScenario fromJson(const QByteArray &json, QString *error = nullptr);
    static ScannerScenario fromFile(const QString &fileName, QString *error = nullptr);
};
