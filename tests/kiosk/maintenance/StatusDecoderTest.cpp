#include "MaintenanceSite.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/maintenance/ScannerStatusLamps.h"
#include "kiosk/maintenance/StatusDecoder.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/scanner/ScannerSimulator.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

struct LampCase
{
    const char *message;
    QList<int> lit; // lamps 1 to 25
};

void PrintTo(const LampCase &c, std::ostream *os)
{
    *os << '"' << c.message << '"';
}

class ScannerStatusLampsTest : public ::testing::TestWithParam<LampCase>
{
};

TEST_P(ScannerStatusLampsTest, LightsTheLampsOfTheWordsBits)
{
    const LampCase c = GetParam();
    const auto lit = ScannerStatusLamps::litBy(QString::fromLatin1(c.message));
    QList<int> lamps;
    for (int i = 0; i < ScannerStatusLamps::LampCount; ++i) {
        if (lit[i])
            lamps << i + 1;
    }
    EXPECT_EQ(lamps, c.lit) << c.message;
}

INSTANTIATE_TEST_SUITE_P(Words, ScannerStatusLampsTest,
    ::testing::Values(LampCase { "#80000008", { 4, 25 } }, // JAMMED, SYSTEMHALTED
        LampCase { "#00008000", { 13 } }, // bit 15 lights DRUM_KO
        LampCase { "#08000000", { 21 } }, // bit 27 lights USER_SLOT_ENG
        LampCase { "#00000300", {} }, // bits 8 and 9 have no lamp
        LampCase { "#01110000", {} }, // nor bits 16, 20 and 24
        LampCase { "", {} }, // no status yet
        LampCase { "#8", { 25 } }, // a short word: the missing digits count 0
        LampCase { "#0000000a", { 2, 4 } }, // lower case
        LampCase { "#G000z00F", { 1, 2, 3, 4 } }, // other characters count 0
        LampCase { "#FFFFFFFF",
            { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 } }));

TEST(ScannerStatusLampsCaptions, EachCaptionEndsWithTheMaskOfItsBit)
{
    for (const ScannerStatusLamps::Lamp &lamp : ScannerStatusLamps::lamps()) {
        const QString caption = QString::fromLatin1(lamp.caption);
        const QString mask = caption.section(QStringLiteral("(0x"), 1).chopped(1);
        bool ok = false;
        const quint32 own = mask.toUInt(&ok, 16);
        ASSERT_TRUE(ok) << lamp.caption;
        EXPECT_TRUE(lamp.mask & own) << lamp.caption;
        EXPECT_TRUE(caption.contains(QStringLiteral("  (0x"))) << lamp.caption;
    }
}

// The window on a scanner whose link reaches the simulator.
class StatusDecoderTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        ASSERT_TRUE(simulator.listen());
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                      QStringLiteral("127.0.0.1:%1").arg(simulator.port()));
        scanner = std::make_unique<frmScanner>();
    }
    void TearDown() override
    {
        decoder.reset();
        scanner.reset();
        MaintenanceSite::TearDown();
    }

    StatusDecoder &open()
    {
        decoder = std::make_unique<StatusDecoder>(*scanner, [this] { return engineRunning; });
        decoder->show();
        return *decoder;
    }
    // The window becomes the active one.
    void activate()
    {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(decoder.get(), &event);
    }
    // The scanner reports a status word; the window reads it when activated.
    void scannerReports(const QString &message)
    {
        simulator.sendMessage(message);
        ASSERT_TRUE(waitUntil([&] { return scanner->StatusStr1 == message; }, 5000)) << message.toStdString();
    }
    QList<int> litLamps() const
    {
        QList<int> lamps;
        for (int lamp = 1; lamp <= ScannerStatusLamps::LampCount; ++lamp) {
            if (decoder->lampLit(lamp))
                lamps << lamp;
        }
        return lamps;
    }

    ScannerSimulator simulator;
    std::unique_ptr<frmScanner> scanner;
    std::unique_ptr<StatusDecoder> decoder;
    bool engineRunning = true;
};

TEST_F(StatusDecoderTest, EachActivationAddsTheLampsOfTheLastWord)
{
    ASSERT_TRUE(scanner->init(true));
    open();
    EXPECT_EQ(decoder->windowTitle(), QStringLiteral("Status Message Decoder"));
    EXPECT_EQ(decoder->Label[12]->text(), QStringLiteral("DRUM_KO  (0x00004000)"));
    EXPECT_TRUE(litLamps().isEmpty());

    scannerReports(QStringLiteral("#80000008"));
    activate();
    EXPECT_EQ(litLamps(), (QList<int> { 4, 25 }));
    EXPECT_EQ(decoder->Text1->text(), QStringLiteral("#80000008"));

    // A later word adds its lamps; the earlier ones stay lit.
    scannerReports(QStringLiteral("#00008000"));
    activate();
    EXPECT_EQ(litLamps(), (QList<int> { 4, 13, 25 }));
    EXPECT_EQ(decoder->Text1->text(), QStringLiteral("#00008000"));

    // Loaded again, it starts dark.
    open();
    EXPECT_TRUE(litLamps().isEmpty());
}

TEST_F(StatusDecoderTest, WithoutTheEngineOrTheLinkOnlyAWarning)
{
    ASSERT_TRUE(scanner->init(true));
    scannerReports(QStringLiteral("#80000008"));
    open();
    engineRunning = false;
    activate();
    EXPECT_TRUE(litLamps().isEmpty());
    EXPECT_TRUE(decoder->Text1->text().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Serial Port not open....")));

    engineRunning = true;
    scanner->DeviceClose();
    log.lines.clear();
    activate();
    EXPECT_TRUE(litLamps().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Serial Port not open....")));
}

} // namespace
