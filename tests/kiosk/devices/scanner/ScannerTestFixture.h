/*
 * Gives each scanner test a started site, a fixed clock and a new scanner whose events are logged
 * from its creation on. The scanner connects nowhere by itself: a test first saves an address and
 * then calls init.
 */
#pragma once

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/Clock.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/scanner/ScannerEventLog.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

#include <memory>

// A started site and a fresh scanner object whose events are recorded.
class ScannerTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock is in place before the site starts and the scanner is created, so both
        // see its date.
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        scanner = std::make_unique<frmScanner>();
        // Reads naming at each call, so a test can change it after set-up.
        scanner->imageNaming = [this] { return naming; };
        events.watch(scanner.get());
    }
    void TearDown() override
    {
        // The scanner goes first, so that it never runs without the fake clock.
        scanner.reset();
        Clock::setInstance(nullptr);
    }

    void useSimulatorAt(quint16 port)
    {
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                      QStringLiteral("127.0.0.1:%1").arg(port));
    }

    FakeClock clock { QDateTime(QDate(2018, 12, 14), QTime(10, 0, 0)) };
    RecordingPrompter prompter;
    TempSite site;
    std::unique_ptr<frmScanner> scanner;
    // The transaction the scanner names its documents for.
    frmScanner::ImageNaming naming;
    ScannerEventLog events;
};
