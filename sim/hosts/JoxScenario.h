#pragma once

#include "sim/hosts/HostReplyStep.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// How the simulated Jox host answers.
//  - A GET whose query has "filename=" downloads that parameter file: from
//    `files`, else from `filesFolder`; unknown files answer 404.
//    `downloadFaults` can make one file's download fail.
//  - A GET whose query has "sendfile=" is the link test: `linkTest` steps,
//    built-in "000NN" + "LINK TEST OK".
//  - Any other verb is an upload of the body: it is kept (and written into
//    `uploadFolder` when set) and answered with the `uploads` steps in
//    order, the last repeating; the built-in acknowledgement is "000NN"
//    followed by the batch name. Texts may hold {BATCH}: the uploaded
//    file's name without extension, in 14 characters.
// Every answer text is filled with blanks to 80 characters unless the step
// gives its own text.
struct JoxScenario
{
    QMap<QString, QByteArray> files;
    QString filesFolder;
    QMap<QString, HostReplyStep> downloadFaults;
    QList<HostReplyStep> linkTest;
    QList<HostReplyStep> uploads;
    QString uploadFolder;

    // {"files": {"name": "content"}, "filesFolder": "...", "downloadFaults": {"name": step},
    //  "linkTest": [step], "uploads": [step], "uploadFolder": "..."}
    static JoxScenario fromJson(const QJsonObject &object);
};
