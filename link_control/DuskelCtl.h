#pragma once

#include "link_control/LinkControl.h"

// The Jox link: downloads into Filename and uploads Filename, the host's
// acknowledgement in UploadAck. Created by class id
// {576BC58E-EA5E-4857-9F97-FB53C3332E86} (libduskel.so, factory
// Duskel_CreateDuskelCtl).
class DuskelCtl : public LinkControl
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
        DispUploadAck = 12,
        DispSendTimeout = 13,
        DispReceiveTimeout = 14,
        DispConnectRetry = 15,
        DispConnectTimeout = 16,
        DispOpen = 17,
        DispSelectCert = 18,
        DispReconnect = 19,
        DispCertWarning = 20,
        DispDeleteCert = 21,
        DispDownloadFile = 22,
        DispUploadFile = 23,
        DispClose = 24,
    };

    static constexpr const char *ClassId = "{576BC58E-EA5E-4857-9F97-FB53C3332E86}";
    static constexpr const char *ProgId = "Duskel.DuskelCtl";

    // The host's reply to the last upload, up to its first zero byte, at
    // most 3000 characters.
    virtual QString UploadAck() const = 0;
    virtual qint32 DownloadFile() = 0;
    virtual qint32 UploadFile() = 0;
};
