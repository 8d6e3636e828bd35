/*
 * Checks how the printer type text in the site's INI file becomes the receipt printer in use, and
 * what the card host hears of that printer's state after a change. A test sets up the INI file,
 * calls chooseStored on the shared ReceiptPrinters instance and reads the result back. The
 * instance is not part of the fixture, so a test makes its own choice before it looks at the
 * printer in use.
 */
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

const QString SerialPrinter = QStringLiteral("Serial Printer");
const QString UsbPrinter = QStringLiteral("USB Printer");

// The owner of the printer in use takes the model the site's INI file names.
class ReceiptPrintersTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString(); }

    // The model the one owner of the printer in use took.
    static QString inUse() { return ReceiptPrinters::instance().choice(); }

    TempSite site;
};

TEST_F(ReceiptPrintersTest, OnlyTheExactSerialTextChoosesTheSerialPrinter)
{
    // The match is exact: another letter case, a shortened text or an empty one all end at the USB
    // printer.
    const std::pair<const char *, bool> cases[] = {
        { "Serial Printer", true }, { "serial printer", false }, { "USB Printer", false }, { "", false },
        { "Serial", false },
    };
    for (const auto &[text, serial] : cases) {
        site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QString::fromLatin1(text));
        ReceiptPrinters::instance().chooseStored();
        EXPECT_EQ(inUse(), serial ? SerialPrinter : UsbPrinter) << text;
        EXPECT_EQ(ReceiptPrinters::instance().inUse().connectsByUsb(), !serial) << text;
    }
}

TEST_F(ReceiptPrintersTest, APrinterTakenIntoUseStartsReadyForTheCardHost)
{
    // The serial printer ran out of paper; the site changes to the USB
    // printer, whose state the card host hears as 0.
    KioskStatus::instance().readPrinterStateFrom([] { return ReceiptPrinters::instance().hostState(); });
    const auto heard = [] { return KioskStatus::instance().deviceStatus()[0]; };
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), SerialPrinter);
    ReceiptPrinters::instance().chooseStored();
    ReceiptPrinters::instance().inUse().setHostState(1);
    // The INI text has not changed since the last choice, so choosing again must not put the state
    // 1 back to 0.
    ReceiptPrinters::instance().chooseStored();
    EXPECT_EQ(heard(), 1) << "the same printer at the next bring-up keeps its state";
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), UsbPrinter);
    ReceiptPrinters::instance().chooseStored();
    EXPECT_EQ(heard(), 0);
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), SerialPrinter);
    ReceiptPrinters::instance().chooseStored();
    EXPECT_EQ(heard(), 0) << "the serial printer taken into use again has reported nothing yet";
    // Takes the reader away again, since KioskStatus is shared and would otherwise keep it after
    // this test.
    KioskStatus::instance().readPrinterStateFrom({});
}

TEST_F(ReceiptPrintersTest, MissingFileChoosesUsb)
{
    gSettings.IniFile = site.path() + QStringLiteral("missing.ini");
    // Starts from the serial printer, so that USB afterwards can only come from chooseStored.
    ReceiptPrinters::instance().choose(SerialPrinter);
    ReceiptPrinters::instance().chooseStored();
    EXPECT_EQ(inUse(), UsbPrinter);
}

} // namespace
