#pragma once

#include "link_control/LinkControl.h"

// The Tesk link: one request per SendMessage, its reply text in RecData.
// Created by class id {A6F6DF91-186C-40E7-95DB-4FBAC2B9416D} (libcorvane.so,
// factory Corvane_CreateCorvaneCtl).
class CorvaneCtl : public LinkControl
{
public:
    enum DispId : int {
        DispCommStatus = 1,
        DispHostName = 2,
        DispPortNo = 3,
        DispCertWarnInterval = 4,
        DispObjectURL = 5,
        DispErrorDesc = 6,
        DispMethod = 7,
        DispUsername = 8,
        DispPassword = 9,
        DispDeviceID = 10,
        DispFilename = 11,
        DispRecData = 12,
        DispSendTimeout = 13,
        DispReceiveTimeout = 14,
        DispConnectRetry = 15,
        DispConnectTimeout = 16,
        DispOpen = 17,
        DispSelectCert = 18,
        DispReconnect = 19,
        DispCertWarning = 20,
        DispSendMessage = 21,
        DispDeleteCert = 22,
        DispClose = 23,
    };

    static constexpr const char *ClassId = "{A6F6DF91-186C-40E7-95DB-4FBAC2B9416D}";
    static constexpr const char *ProgId = "Corvane.CorvaneCtl";

    // The reply of the last request, up to its first zero byte, at most 3000
    // characters.
    virtual QString RecData() const = 0;
    // Sends the first `length` bytes of the text (8-bit characters, at most
    // 3000) as the request body.
    virtual qint32 SendMessage(const QString &text, qint32 length) = 0;
};
