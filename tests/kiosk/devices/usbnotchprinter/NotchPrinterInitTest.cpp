/*
 * Checks how the notch printer starts, and what its receipt head and alignment print hold, on a
 * fake queue and a scripted status monitor. A start selects the queue, initialises the monitor,
 * reads the firmware and then judges the first status word, with a reset in between if that read
 * fails. The outcome shows in several places that have to agree: the result of init, Working, the
 * poll timer, the signals raised and the log. The first tests run tables of cases, and logLines is
 * cleared before each start so that a line from an earlier case cannot satisfy a later one.
 */
#include "kiosk/devices/printing/UsbLabelFile.h"
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QFile>
#include <QTimer>

namespace {

using NotchPrinterInitTest = NotchPrinterFixture;

TEST_F(NotchPrinterInitTest, EachFirstStatusDecidesTheStart)
{
    struct Case
    {
        long word;
        bool result;
        const char *event; // the one event raised, or nullptr
        bool paper;
        bool nearEnd;
        // Whether the start logs the queue as disabled. The failed starts here do, except for the
        // unrecoverable error.
        bool closed;
        // The second number is the status word in hex: 255 gives 0x00FF, and -256 gives
        // 0xFFFFFF00, its 32-bit two's complement form.
        const char *line;
        const char *level;
    };
    const Case cases[] = {
        { 0, true, nullptr, true, false, false, "Printer Normal: 0x0012-0x0000", "-" },
        { 1, false, "PaperEnd", false, false, true, "Paper Not Present: 0x0012-0x0001", "E" },
        { 4, true, "NearPaperEnd", true, true, false, "Near Paper End: 0x0012-0x0004", "W" },
        { 255, false, "RecoverableJamEvent", false, false, true, "Printer Error Recoverable: 0x0012-0x00FF", "E" },
        { -256, false, "Failure", false, false, false, "Unrecoverable Printer Error: 0x0012-0xFFFFFF00", "E" },
        { 2, false, "Failure", false, false, true, "Misc Printer Failure: 0x0012-0x0002", "E" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Each case has its own monitor and device, so flags, timer and reset count begin afresh;
        // only the queue is shared.
        ScriptedUsbStatus monitor;
        frmUserPrinterUSB_NOTCH printer(&queue, &monitor);
        QStringList raised;
        // The signals are connected by name so that raised holds them in the order they come. A
        // second or unexpected event then makes the comparison below fail.
        for (const char *name : { "Failure", "PaperEnd", "NearPaperEnd", "RecoverableJamEvent" }) {
            const auto record = [&raised, name] { raised << QString::fromLatin1(name); };
            if (qstrcmp(name, "Failure") == 0)
                QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::Failure, &receiver, record);
            else if (qstrcmp(name, "PaperEnd") == 0)
                QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::PaperEnd, &receiver, record);
            else if (qstrcmp(name, "NearPaperEnd") == 0)
                QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::NearPaperEnd, &receiver, record);
            else
                QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::RecoverableJamEvent, &receiver, record);
        }
        logLines.clear();
        monitor.script({ ScriptedUsbStatus::status(c.word) });
        EXPECT_EQ(printer.init(1000, false), c.result);
        EXPECT_EQ(printer.Working, c.result);
        // Polling goes on only after a good start; near paper end counts as one.
        EXPECT_EQ(printer.tmrUserPrinterUSB->isActive(), c.result);
        EXPECT_EQ(raised, c.event ? QStringList { QString::fromLatin1(c.event) } : QStringList {});
        EXPECT_EQ(printer.isPaperAvailable, c.paper);
        EXPECT_EQ(printer.nearPaperEndFlag(), c.nearEnd);
        EXPECT_EQ(logged(QStringLiteral("Printer '") + NotchQueue + QStringLiteral("' disabled.")), c.closed);
        EXPECT_EQ(levelOf(QString::fromLatin1(c.line)), QString::fromLatin1(c.level));
        // A status that was read, however bad, is judged as it stands. Only a failed read leads to
        // a reset, as the test of failed first reads shows.
        EXPECT_EQ(monitor.resetCount, 0);
    }
}

TEST_F(NotchPrinterInitTest, GoodStartLogsTheMonitorAndTheFirmware)
{
    // The two hex digits are the two parts of the version: 0x45 is logged as 4.5.
    status.firmware.first = 0x45;
    ASSERT_TRUE(startDevice());
    const QStringList expected = {
        QStringLiteral("Printer  '") + NotchQueue + QLatin1Char('\''),
        QStringLiteral("CeSMLm Library Initialize Successfully!"),
        QStringLiteral("Firmware Version: 4.5"),
        QStringLiteral("Printer Normal: 0x0012-0x0000"),
    };
    // The start's page set-up logs nothing; the queue is purged and resumed.
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(status.selected, QStringList { NotchQueue });
    EXPECT_EQ(status.model, frmUserPrinterUSB_NOTCH::PrinterModel);
    // Old jobs have to be gone before the queue runs again, or they would be printed.
    EXPECT_LT(queue.calls.indexOf(QStringLiteral("Purge:") + NotchQueue),
              queue.calls.indexOf(QStringLiteral("Resume:") + NotchQueue));
    EXPECT_EQ(device.chineseLabels().size(), UsbLabelFile::FieldCount);
    EXPECT_EQ(device.tmrUserPrinterUSB->interval(), 1000);
    EXPECT_EQ(device.resetRetryLimit(), 3);
}

TEST_F(NotchPrinterInitTest, AFailedFirstReadGetsOneResetAndTheReadAfterItIsJudged)
{
    using S = ScriptedUsbStatus;
    struct Case
    {
        // The reply to the first status read; afterReset is the reply to a second read, which
        // takes place only if a reset succeeds.
        UsbStatus::Reply first;
        long resetResult;
        UsbStatus::Reply afterReset;
        bool result;
        // How often the status is read: once if no reset succeeds, twice if one does.
        int reads;
        int resets;
        // An empty string means that no event is expected.
        const char *event;
        const char *line;
    };
    const Case cases[] = {
        // The monitor refused the printer: no reset is tried.
        { S::failedRead(240), 0, S::status(0), false, 1, 0, "Failure",
            "Invalid USB Printer Handle Returned!" },
        // Limit 2: the reset is sent three times before the start gives up.
        { S::failedRead(0x31), 7, S::status(0), false, 1, 3, "Failure",
            "Printer Reset Failed! Too Many retries..." },
        // After a reset the printer's word is the one read after it.
        { S::failedRead(0x31), 0, S::status(0), true, 2, 1, "", "Printer Normal: 0x0012-0x0000" },
        { S::failedRead(0x31), 0, S::status(1), false, 2, 1, "PaperEnd",
            "Paper Not Present: 0x0012-0x0001" },
        { S::failedRead(0x31), 0, S::status(4), true, 2, 1, "NearPaperEnd",
            "Near Paper End: 0x0012-0x0004" },
        { S::failedRead(0x31), 0, S::failedRead(0x32), false, 2, 1, "Failure",
            "Printer status not read after the reset: 0x0032" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ScriptedUsbStatus monitor;
        // Zero is a successful reset. With 7 each try fails, and a limit of 2 gives one try and
        // two repeats, three in all.
        monitor.reset.result = c.resetResult;
        frmUserPrinterUSB_NOTCH printer(&queue, &monitor);
        printer.ReinitText = QStringLiteral("2");
        QStringList heard;
        const auto hear = [&heard](const char *name) {
            return [&heard, name] { heard << QString::fromLatin1(name); };
        };
        QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::Failure, &receiver, hear("Failure"));
        QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::PaperEnd, &receiver, hear("PaperEnd"));
        QObject::connect(
            &printer, &frmUserPrinterUSB_NOTCH::NearPaperEnd, &receiver, hear("NearPaperEnd"));
        logLines.clear();
        monitor.script({ c.first, c.afterReset });
        EXPECT_EQ(printer.init(1000, false), c.result);
        EXPECT_EQ(heard, *c.event ? QStringList { QString::fromLatin1(c.event) } : QStringList {});
        EXPECT_EQ(monitor.readCount, c.reads);
        EXPECT_EQ(monitor.resetCount, c.resets);
        EXPECT_TRUE(logged(QString::fromLatin1(c.line)))
            << logTexts().join(QLatin1Char('|')).toStdString();
        // The read error is logged with its code before the reset is tried. The refused printer,
        // with code 240, does not get this line.
        EXPECT_EQ(logged(QStringLiteral("Printer Return Error While Init... 0x0031")),
            c.first.result == 0x31);
        EXPECT_EQ(printer.Working, c.result);
    }
}

TEST_F(NotchPrinterInitTest, BadSettingsAndFilesFailTheStartWithTheirLine)
{
    struct Case
    {
        const char *name;
        // Breaks one thing just before the start; the end of the loop mends it again, because all
        // cases share the fixture's device.
        std::function<void()> arrange;
        const char *line;
    };
    const QString labels = gSettings.ImgPath + QStringLiteral("ChiCasNotch.txt");
    const Case cases[] = {
        { "unknown queue",
          [] {
              RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                            frmUserPrinterUSB_NOTCH::PrinterNameKey, QStringLiteral("zarn_notch"));
          },
          "'zarn_notch' is an invalid printer name." },
        { "monitor", [this] { status.initError = 5; }, "Failed to Init printer CeSMLm Monitor! [5]" },
        { "firmware", [this] { status.firmware.error = 6; },
          "Failed to retrieve Firmware Version! [6]" },
        { "missing label file", [labels] { QFile::remove(labels); }, "Err Code: 53 :" },
        { "label file too long",
          [labels] {
              QFile file(labels);
              ASSERT_TRUE(file.open(QIODevice::Append));
              // The file must have exactly its fixed length, so two extra bytes are enough to
              // refuse it.
              file.write("xx");
          },
          "Err Code: 62 :" },
        { "reset tries out of range", [this] { device.ReinitText = QStringLiteral("40000"); },
          "Err Code: 6 :Overflow" },
    };
    // Reads the good label file before a case removes or lengthens it. A failed open gives an
    // empty array, which the length check below catches.
    const QByteArray goodLabels = [&labels] {
        QFile file(labels);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_EQ(goodLabels.size(), UsbLabelFile::FileLength);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the log is cleared, so only lines of the start itself are looked at.
        c.arrange();
        logLines.clear();
        QSignalSpy failure(&device, &frmUserPrinterUSB_NOTCH::Failure);
        EXPECT_FALSE(startDevice());
        EXPECT_EQ(failure.count(), 1);
        // Only a part is compared, since the error lines go on after the code.
        EXPECT_TRUE(loggedPart(QString::fromLatin1(c.line))) << logTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(device.Working);
        EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
        // Put everything back for the next case.
        RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                      frmUserPrinterUSB_NOTCH::PrinterNameKey, NotchQueue);
        status.initError = 0;
        status.firmware.error = 0;
        device.ReinitText = QStringLiteral("3");
        QFile file(labels);
        // WriteOnly creates the removed file again and also cuts off the bytes appended to the
        // long one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(goodLabels);
    }
}

TEST_F(NotchPrinterInitTest, ZeroPollTimeEndsWithTheErrorLine)
{
    // The status word is good here, so the poll time alone makes the start fail. It still ends
    // like other failures, with the queue disabled, one Failure event and no timer.
    EXPECT_FALSE(startDevice(0, 0));
    EXPECT_TRUE(logged(QStringLiteral("Err Code: 5 :Invalid poll time 0\r\n")));
    EXPECT_TRUE(logged(QStringLiteral("Printer '") + NotchQueue + QStringLiteral("' disabled.")));
    EXPECT_EQ(events, QStringList { QStringLiteral("Failure") });
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
}

TEST_F(NotchPrinterInitTest, PrintHeadRecordsTheHeadAndFlushClearsIt)
{
    Receipt receipt = depositReceipt(3);
    receipt.head.account = QStringLiteral("4111111111111111");
    receipt.head.recorded = QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30));
    receipt.status = QStringLiteral("Transaction Status: Accepted");
    receipt.language = 2;
    receipt.withPictures = false;
    device.PrintHead(receipt, false);
    const NotchReceiptRecord &r = device.receiptRecord();
    EXPECT_EQ(r.date, QStringLiteral("05Mar2024"));
    EXPECT_EQ(r.time, QStringLiteral("10:15:30"));
    // The first six and the last four digits stay readable; the six between them of this 16-digit
    // number become stars.
    EXPECT_EQ(r.accountNumber, QStringLiteral("411111******1111"));
    EXPECT_EQ(r.accountName, QStringLiteral("SAVINGS ACCOUNT"));
    EXPECT_EQ(r.bankRef, QStringLiteral("MIV001"));
    EXPECT_EQ(r.chequeCount, QStringLiteral("3"));
    // 1234550 hundredths are 12345.50, and the record drops the closing zero.
    EXPECT_EQ(r.amount, QStringLiteral("12345.5"));
    EXPECT_EQ(device.PrintEngChn, 2);
    EXPECT_FALSE(device.PrintChequeImages);
    // The words before the colon are cut off, while the colon itself stays.
    EXPECT_EQ(r.statusLine1, QStringLiteral(": Accepted"));

    // A repeated head is the receipt's own: it changes nothing.
    device.PrintHead(depositReceipt(9), true);
    EXPECT_EQ(device.receiptRecord().chequeCount, QStringLiteral("3"));

    // A picture and a set release give FlushQ something to clear besides the head.
    device.picture(QStringLiteral("F0001.bmp"));
    device.printRelease().setBlnStartPrint(true);
    device.FlushQ();
    EXPECT_TRUE(device.receiptRecord().date.isEmpty());
    EXPECT_TRUE(device.receiptRecord().statusLine1.isEmpty());
    // The language falls back from 2 to 1, and picture printing, switched off by the receipt, is
    // on again.
    EXPECT_EQ(device.printLanguage(), 1);
    EXPECT_TRUE(device.lstFrontDith.isEmpty());
    EXPECT_TRUE(device.PrintChequeImages);
    EXPECT_FALSE(device.printRelease().blnStartPrint());
}

TEST_F(NotchPrinterInitTest, AlignmentPrintStartsAtTheNotchDistanceWithTheDotAt140)
{
    RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                  frmUserPrinterUSB_NOTCH::NotchDistanceKey, QStringLiteral("-5"));
    // Scripted directly, without startDevice, because AlignCAS starts the printer itself.
    status.script({ ScriptedUsbStatus::status(0) });
    ASSERT_TRUE(device.AlignCAS(0));
    EXPECT_TRUE(logged(QStringLiteral("AlignCAS Print successfully.")));
    ASSERT_EQ(documents.size(), 1);
    const PrintedDocument &page = documents[0];
    const QList<PrintItem> &items = page.pages[0].items;
    // Three heading items, 21 rows and the final dot make 25, so the rows are items 3 to 23 and
    // the dot is item 24.
    ASSERT_EQ(items.size(), 3 + 21 + 1);
    EXPECT_EQ(items[0].text, QStringLiteral("Miv CAS Printer"));
    EXPECT_NEAR(mm(page, items[0].position.y()), -5, 0.2);
    EXPECT_EQ(items[2].text, QString());
    // The last of the 21 rows, with its star behind 40 spaces.
    EXPECT_EQ(items[23].text, QString(40, QLatin1Char(' ')) + QLatin1Char('*'));
    EXPECT_EQ(items.last().text, QStringLiteral("."));
    EXPECT_NEAR(mm(page, items.last().position.y()), 140, 0.2);
    EXPECT_EQ(page.paperSize, frmUserPrinterUSB_NOTCH::NotchPaperSize);

    // A printer that cannot start tells the operator.
    status.initError = 9;
    EXPECT_FALSE(device.AlignCAS(0));
    ASSERT_FALSE(prompter.boxes.isEmpty());
    EXPECT_EQ(prompter.boxes.last().title, QStringLiteral("USB Printer Not Working"));
    EXPECT_EQ(levelOf(QStringLiteral("USB Printer is not working.")), QStringLiteral("E"));
}

} // namespace
