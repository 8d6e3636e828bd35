/*
 * Checks how CupsUsbStatus turns a CUPS printer state and its list of reasons into a status reply.
 * statusFor is called directly with both values, so no print server is needed. The first test
 * varies the reasons on an idle printer, the second varies the state.
 */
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
    // The order of the reasons does not matter, their weight does: paper end outweighs low paper,
    // and a jam or paper end outweighs a general stop. Keywords match whole once the severity
    // suffix is off, so "media-lowest" is not taken for "media-low". Only the offline reason makes
    // the read itself fail.
    const Case cases[] = {
        { { "none" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
        { { "media-empty-error" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "media-needed" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "media-low-warning" }, UsbStatus::ReadOk, UsbStatus::StatusNearPaperEnd },
        { { "media-jam-error", "media-low-warning" }, UsbStatus::ReadOk,
            UsbStatus::StatusRecoverable },
        { { "media-low-warning", "media-empty-error" }, UsbStatus::ReadOk,
            UsbStatus::StatusPaperEnd },
        { { "offline-report" }, CupsUsbStatus::ReadFailed, 0 },
        { { "media-lowest" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
        // Every reason that stops the printer is a failure, whatever its
        // severity suffix says.
        { { "paused" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        { { "cover-open-error" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        { { "door-open" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        { { "other-error" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        { { "shutdown" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        { { "timed-out-error" }, UsbStatus::ReadOk, UsbStatus::StatusCritical },
        // A printer stopped at its paper end or jam says so.
        { { "paused", "media-empty-error" }, UsbStatus::ReadOk, UsbStatus::StatusPaperEnd },
        { { "other-error", "media-jam-error" }, UsbStatus::ReadOk, UsbStatus::StatusRecoverable },
        // What does not stop a receipt printer.
        { { "connecting-to-device" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
        { { "toner-low-report" }, UsbStatus::ReadOk, UsbStatus::StatusNormal },
    };
    for (const Case &c : cases) {
        // State 3 is idle, so whatever is not normal in the reply comes from the reasons alone.
        const UsbStatus::Reply reply = CupsUsbStatus::statusFor(3, c.reasons);
        EXPECT_EQ(reply.result, c.result) << c.reasons.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(reply.second, c.second) << c.reasons.join(QLatin1Char(',')).toStdString();
    }
}

TEST(CupsUsbStatusTest, AStoppedQueueIsAFailureWhateverItsReasons)
{
    // printer-state 5: stopped (disabled, or stopped by a failed job).
    EXPECT_EQ(CupsUsbStatus::statusFor(5, { "none" }).second, UsbStatus::StatusCritical);
    // The stopped state is critical by itself, but a paper end among the reasons still names the
    // cause.
    EXPECT_EQ(
        CupsUsbStatus::statusFor(5, { "media-empty-error" }).second, UsbStatus::StatusPaperEnd);
    // State 4 is a printer at work on a job, which is as normal as an idle one.
    EXPECT_EQ(CupsUsbStatus::statusFor(4, { "none" }).second, UsbStatus::StatusNormal);
}

} // namespace
