#include "kiosk/devices/printing/CupsUsbStatus.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(CupsUsbStatusTest, PrinterStateReasonsBecomeStatusWords)
{
    struct Case
    {
        QStringList reasons;
        long result;
        long second;
    };
    const Case cases[] = {
        { { "none" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
        { { "media-empty-error" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "media-needed" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "media-low-warning" }, UsbStatus::ReadOk, UsbStatus::StatusNearPaperEnd },
        { { "media-jam-error", "media-low-warning" }, UsbStatus::ReadOk, UsbStatus::StatusRecoverable },
        { { "media-low-warning", "media-empty-error" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "offline-report" }, CupsUsbStatus::ReadFailed, 0 },
        { { "paused" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
        { { "media-lowest" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
    };
    for (const Case &c : cases) {
        const UsbStatus::Reply reply = CupsUsbStatus::statusFor(3, c.reasons);
        EXPECT_EQ(reply.result, c.result) << c.reasons.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(reply.second, c.second) << c.reasons.join(QLatin1Char(',')).toStdString();
    }
}

} // namespace
