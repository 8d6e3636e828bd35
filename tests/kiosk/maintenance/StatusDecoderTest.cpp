/*
 * Checks how a status word of up to eight hexadecimal digits turns into 25 lamps, first in the
 * static ScannerStatusLamps table and then in the StatusDecoder window. The table tests need no
 * scanner. The window tests share a fixture in which a frmScanner talks to a ScannerSimulator: a
 * word goes from the simulator over the link into StatusStr1, and the window takes it up on a
 * WindowActivate event. Lamp numbers start at 1, while litBy() and Label are indexed from 0, so
 * the tests convert between the two.
 */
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
    // In ascending order, because the test compares it as a list with lamps gathered from low to
    // high.
    QList<int> lit; // lamps 1 to 25
};

// GoogleTest picks this up to show the parameter by its word instead of as raw bytes.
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

// Digits are placed from the left: the single digit of "#8" is the top one, so it sets bit 31 and
// lights lamp 25, not lamp 4. In "#G000z00F" just the last digit has a value, and F sets bits 0 to
// 3 for lamps 1 to 4.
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
        // From "JAMMED  (0x80000000)" section() leaves "80000000)" and chopped() drops the
        // bracket, so toUInt() gets bare hex digits.
        const QString mask = caption.section(QStringLiteral("(0x"), 1).chopped(1);
        bool ok = false;
        const quint32 own = mask.toUInt(&ok, 16);
        ASSERT_TRUE(ok) << lamp.caption;
        // A lamp may answer to more bits than its caption names, so this asks for an overlap, not
        // for equality: lamp 13 is captioned 0x00004000 but is also lit by 0x00008000.
        EXPECT_TRUE(lamp.mask & own) << lamp.caption;
        EXPECT_TRUE(caption.contains(QStringLiteral("  (0x"))) << lamp.caption;
    }
}

// The window on a scanner whose link reaches the simulator.
class StatusDecoderTest : public MaintenanceSite
{
protected:
    // The order matters: the simulator listens before its port is written to the settings, and the
    // settings are written before the frmScanner is built, so the address is in place whenever the
    // scanner reads it.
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
        // The window was given a reference to *scanner, so it has to go first. If SetUp() stopped
        // early, both pointers are still null and reset() does nothing.
        decoder.reset();
        scanner.reset();
        MaintenanceSite::TearDown();
    }

    // A second call replaces the window, which ends any reference returned earlier. The lambda
    // captures the fixture, not the value, so a test can change engineRunning while the window is
    // open.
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
        // sendEvent() delivers the event before it returns, so a test can check the lamps on its
        // next line without waiting for the window system to give focus.
        QCoreApplication::sendEvent(decoder.get(), &event);
    }
    // The scanner reports a status word; the window reads it when activated.
    void scannerReports(const QString &message)
    {
        simulator.sendMessage(message);
        // The word arrives over the link some time after it is sent, hence the wait of up to 5000
        // ms. On a timeout ASSERT_TRUE leaves just this helper; the calling test runs on with the
        // failure recorded.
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

// The 25 captions as the operator must read them, lamp 1 first, each with
// the bit that lights it alone.
TEST_F(StatusDecoderTest, TheLampsCarryTheirCaptionsAndLightForTheirBits)
{
    struct Caption
    {
        const char *text;
        int bit;
    };
    // Bits 8, 9, 15, 16, 20, 24 and 27 have no row. Bits 15 and 27 do light lamps 13 and 21, but
    // as second bits beside the captioned ones; the Words cases cover them.
    const Caption captions[ScannerStatusLamps::LampCount] = {
        { "WITHDRAWN_DOCS  (0x00000001)", 0 }, { "FEEDER_EMPTY  (0x00000002)", 1 },
        { "MACHINE_UNAVAILABLE  (0x00000004)", 2 }, { "SYSTEMHALTED  (0x00000008)", 3 },
        { "HOSTLINE_BREAK  (0x00000010)", 4 }, { "HOSTLINE_ERROR  (0x00000020)", 5 },
        { "HOST_ERROR  (0x00000040)", 6 }, { "MACHINE_FAILURE  (0x00000080)", 7 },
        { "LIFT_KO  (0x00000400)", 10 }, { "JAM_READ  (0x00000800)", 11 },
        { "MISSING_24V  (0x00001000)", 12 }, { "DSP_KO  (0x00002000)", 13 },
        { "DRUM_KO  (0x00004000)", 14 }, { "JAM_PREEFED  (0x00020000)", 17 },
        { "JAM_AT_INIT  (0x00040000)", 18 }, { "JAM_PRINTING  (0x00080000)", 19 },
        { "JAM_SORTING  (0x00200000)", 21 }, { "DOCUMENT_EXPOSED  (0x00400000)", 22 },
        { "JAM_FEED  (0x00800000)", 23 }, { "BOX_FULL  (0x02000000)", 25 },
        { "USER_SLOT_ENG  (0x04000000)", 26 }, { "INTERNAL_ERROR  (0x10000000)", 28 },
        { "END_OF_COUNT  (0x20000000)", 29 }, { "INITIALIZING  (0x40000000)", 30 },
        { "JAMMED  (0x80000000)", 31 },
    };
    open();
    for (int i = 0; i < ScannerStatusLamps::LampCount; ++i) {
        const QString caption = QString::fromLatin1(captions[i].text);
        EXPECT_EQ(decoder->Label[size_t(i)]->text(), caption) << "lamp " << i + 1;
        // Pads to eight digits, since a shorter word would be read from the left: bit 14 gives
        // "#00004000". The shift is unsigned so that bit 31 fits.
        const QString word = QStringLiteral("#%1").arg(1u << captions[i].bit, 8, 16, QLatin1Char('0'));
        const auto lit = ScannerStatusLamps::litBy(word);
        for (int lamp = 0; lamp < ScannerStatusLamps::LampCount; ++lamp)
            EXPECT_EQ(lit[size_t(lamp)], lamp == i) << caption.toStdString() << " lamp " << lamp + 1;
    }
}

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
    // The word reaches the scanner before the window opens, so dark lamps below mean that the
    // window declined to read it, not that there was nothing to read.
    scannerReports(QStringLiteral("#80000008"));
    open();
    engineRunning = false;
    activate();
    EXPECT_TRUE(litLamps().isEmpty());
    EXPECT_TRUE(decoder->Text1->text().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Serial Port not open....")));

    engineRunning = true;
    scanner->DeviceClose();
    // Drops the first warning; otherwise the last check would pass even if the closed link logged
    // nothing.
    log.lines.clear();
    activate();
    EXPECT_TRUE(litLamps().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Serial Port not open....")));
}

} // namespace
