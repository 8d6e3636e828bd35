/*
 * Checks how a start of the USB printer ends, by calling init on a fake queue and a scripted
 * status monitor. The replies are set first, then init runs, and the tests look at its result, the
 * events raised, the log, the timers and the queue. A start goes through the printer name, the
 * label files and the monitor before the first status read, so a read count of 0 shows that it
 * stopped earlier. A failed first read is special: init returns false, yet a recovery may be left
 * running that brings polling back.
 */
#include "kiosk/devices/printing/UsbLabelFile.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QFile>
#include <QTimer>

namespace {

class UsbPrinterInitTest : public UsbPrinterFixture
{
protected:
    // The folder and the name are joined without a separator, so ImgPath has to end in one.
    QString labelFile(const char *name) const { return gSettings.ImgPath + QString::fromLatin1(name); }

    // Replaces the old content, as WriteOnly truncates. A failed ASSERT here leaves only this
    // helper: the calling test is marked as failed but runs on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Runs one start per status word and compares the result, the event, the log line with its level,
// and whether the device was closed.
TEST_F(UsbPrinterInitTest, EachStatusWordDecidesTheStart)
{
    struct Case
    {
        // The status word, logged in hex after "0x0012-". A negative word appears as 32-bit two's
        // complement, so -256 becomes 0xFFFFFF00.
        long second;
        // Also the expected value of Working and of the poll timer: a start that fails on its
        // status word must not leave the timer running.
        bool result;
        const char *event; // the one event raised, or nullptr
        const char *line;
        const char *level;
        // Whether the "disabled" line is logged. Failing and closing are separate: -256 and 7 both
        // raise Failure, but only 7 logs that line.
        bool closed;
    };
    const Case cases[] = {
        { 0, true, nullptr, "Printer Normal: 0x0012-0x0000", "-", false },
        { 1, false, "PaperEnd", "Paper Not Present: 0x0012-0x0001", "E", true },
        { 4, true, "NearPaperEnd", "Near Paper End: 0x0012-0x0004", "W", false },
        { 255, false, "RecoverableJamEvent", "Printer Error Recoverable: 0x0012-0x00FF", "E", true },
        { -256, false, "Failure", "Printer Critical Error: 0x0012-0xFFFFFF00", "E", false },
        { 7, false, "Failure", "Misc Printer Failure: 0x0012-0x0007", "E", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Lines of the case before would otherwise satisfy or spoil the log checks of this one.
        logLines.clear();
        frmUserPrinterUSB printer(&queue, &status);
        QStringList events;
        // Makes a slot that notes the name of its signal. The name is copied into the slot, while
        // the list is shared by reference, so all four signals add to the same list in the order
        // raised.
        const auto record = [&events](const char *name) { return [&events, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&printer, &frmUserPrinterUSB::Failure, &receiver, record("Failure"));
        QObject::connect(&printer, &frmUserPrinterUSB::PaperEnd, &receiver, record("PaperEnd"));
        QObject::connect(&printer, &frmUserPrinterUSB::NearPaperEnd, &receiver, record("NearPaperEnd"));
        QObject::connect(&printer, &frmUserPrinterUSB::RecoverableJamEvent, &receiver, record("RecoverableJamEvent"));
        // The event comes before the log line for paper end.
        QObject::connect(&printer, &frmUserPrinterUSB::PaperEnd, &receiver,
                         [this] { EXPECT_FALSE(loggedPart(QStringLiteral("Paper Not Present"))); });

        status.script({ ScriptedUsbStatus::status(c.second) });
        EXPECT_EQ(printer.init(1000, false), c.result);
        EXPECT_EQ(printer.Working, c.result);
        EXPECT_EQ(printer.tmrUserPrinterUSB->isActive(), c.result);
        // Comparing whole lists also catches a second event or a wrong one, not just a missing
        // one.
        EXPECT_EQ(events, c.event ? QStringList { QString::fromLatin1(c.event) } : QStringList {});
        EXPECT_EQ(levelOf(QString::fromLatin1(c.line)), QString::fromLatin1(c.level));
        EXPECT_EQ(loggedPart(QStringLiteral("' disabled.")), c.closed);
        if (c.second == 1) {
            EXPECT_FALSE(printer.isPaperAvailable);
        }
        if (c.second == 4) {
            EXPECT_TRUE(printer.isPaperAvailable);
        }
    }
}

TEST_F(UsbPrinterInitTest, GoodStartSelectsTheConfiguredPrinterAndItsPaperSizes)
{
    ASSERT_TRUE(startDevice());
    EXPECT_EQ(PrinterObject::instance().DeviceName(), ReceiptPrinterName);
    EXPECT_EQ(status.selected, QStringList { ReceiptPrinterName });
    // The sizes are those of the receipt printer, not of the office printer
    // that was current before.
    EXPECT_EQ(device.MyPaperSize, 11);
    // The ids come from the fixture's paper list: 11 is the 3276 mm roll and 12 the 120 mm paper.
    // Entry 10 is a roll too and stands first, so taking the first roll found would fail here.
    EXPECT_EQ(device.My120Papersize, 12);
    EXPECT_EQ(status.model, frmUserPrinterUSB::PrinterModel);
    EXPECT_EQ(device.tmrUserPrinterUSB->interval(), 1000);
    const QStringList expected = {
        QStringLiteral("Printer  '") + ReceiptPrinterName + QLatin1Char('\''),
        QStringLiteral("Papersize set to: 11"),
        QStringLiteral("120Papersize set to: 12"),
        QStringLiteral("CeSMLm Library Initialize Successfully!"),
        QStringLiteral("Firmware Version: 1.05"),
        QStringLiteral("Status Monitor Printer Code is: 1AH"),
        QStringLiteral("Printer Normal: 0x0012-0x0000"),
    };
    // The whole log is compared, so an extra line or another order fails the test as well.
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(device.chineseLabels().size(), UsbLabelFile::FieldCount);
    EXPECT_EQ(device.thaiLabels().size(), UsbLabelFile::FieldCount);
}

TEST_F(UsbPrinterInitTest, FirmwareKnownOnlyInWordsIsLoggedAsTheMonitorSaysIt)
{
    // The release is given as text instead of numbers, and that text must follow "Firmware
    // Version: " unchanged.
    status.firmware = { 0, UsbStatus::ReleaseInWords, 0, 0, QStringLiteral("not reported by CUPS") };
    ASSERT_TRUE(startDevice());
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Firmware Version: not reported by CUPS")));
}

TEST_F(UsbPrinterInitTest, StartPurgesAndResumesTheQueue)
{
    queue.jobs[ReceiptPrinterName] = 3;
    queue.paused.insert(ReceiptPrinterName);
    ASSERT_TRUE(startDevice());
    EXPECT_EQ(queue.jobs[ReceiptPrinterName], 0);
    EXPECT_FALSE(queue.paused.contains(ReceiptPrinterName));
    // Jobs left over from before would print if the queue were resumed first. The checks above
    // show that both steps took effect; this one adds their order.
    EXPECT_LT(queue.calls.indexOf(QStringLiteral("Purge:") + ReceiptPrinterName),
              queue.calls.indexOf(QStringLiteral("Resume:") + ReceiptPrinterName));
}

TEST_F(UsbPrinterInitTest, UnknownPrinterNameFailsWithoutPolling)
{
    // Differs from the installed name in upper and lower case only, which shows that the name must
    // match exactly. It has to be saved before init, which looks it up.
    RegistrySettings::SaveSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                  frmUserPrinterUSB::PrinterNameKey, QStringLiteral("custom vkp80 (200dpi)"));
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    EXPECT_FALSE(device.init(1000, false));
    EXPECT_EQ(failure.count(), 1);
    EXPECT_TRUE(logged(QStringLiteral("'custom vkp80 (200dpi)' is an invalid printer name.")));
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
    EXPECT_EQ(status.readCount, 0);
}

TEST_F(UsbPrinterInitTest, MonitorErrorsFailTheStart)
{
    struct Case
    {
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*arrange)(ScriptedUsbStatus &);
        const char *line;
    };
    const Case cases[] = {
        { [](ScriptedUsbStatus &s) { s.initError = 5; }, "Failed to Init printer CeSMLm Monitor! [5]" },
        { [](ScriptedUsbStatus &s) { s.firmware.error = 6; }, "Failed to retrieve Firmware Version! [6]" },
        { [](ScriptedUsbStatus &s) { s.info.error = 7; }, "Printer Status Monitor Error. [7]" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A new monitor per case keeps the error set for one step from stopping the next case too
        // early.
        ScriptedUsbStatus monitor;
        c.arrange(monitor);
        frmUserPrinterUSB printer(&queue, &monitor);
        QSignalSpy failure(&printer, &frmUserPrinterUSB::Failure);
        EXPECT_FALSE(printer.init(1000, false));
        EXPECT_EQ(failure.count(), 1);
        EXPECT_EQ(levelOf(QString::fromLatin1(c.line)), QStringLiteral("E"));
        // All three errors come up before the first status read, so none may have taken place.
        EXPECT_EQ(monitor.readCount, 0);
    }
}

TEST_F(UsbPrinterInitTest, FailedReadLimitFollowsThePollTime)
{
    // The limits fit 3200 / polltime with the fraction dropped: 3200 / 1000 = 3.2 gives 3, 3200 /
    // 1280 = 2.5 gives 2, and 3200 / 6400 = 0.5 gives 0. A slower poll thus puts up with fewer
    // failed reads.
    const std::pair<int, int> cases[] = { { 1000, 3 }, { 500, 6 }, { 1280, 2 }, { 3200, 1 }, { 6400, 0 } };
    for (const auto &[polltime, limit] : cases) {
        ASSERT_TRUE(startDevice(polltime));
        EXPECT_EQ(device.failedReadLimit(), limit) << polltime;
    }
    // The number at the front of the text counts and the words after it are ignored, so "5 tries"
    // gives 5.
    device.ReinitText = QStringLiteral("5 tries");
    ASSERT_TRUE(startDevice());
    EXPECT_EQ(device.recheckLimit(), 5);
}

// The scripted status is good, so the poll time alone makes this start fail. The division by zero
// ends as a log line and a false result, and the timer stays off.
TEST_F(UsbPrinterInitTest, ZeroPollTimeEndsWithTheErrorLine)
{
    EXPECT_FALSE(startDevice(0));
    EXPECT_TRUE(logged(QStringLiteral("Err Code: 11 :Division by zero\r\n")));
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
}

TEST_F(UsbPrinterInitTest, FailedFirstReadStartsTheRecovery)
{
    // The code 0x31 must show up in the log padded to four hex digits, as 0x0031.
    status.script({ ScriptedUsbStatus::failedRead(0x31) });
    EXPECT_FALSE(device.init(1000, false));
    EXPECT_TRUE(logged(QStringLiteral("Printer Return Error While Init... 0x0031")));
    EXPECT_TRUE(logged(QStringLiteral("----> Sending USB Reset")));
    EXPECT_TRUE(queue.paused.contains(ReceiptPrinterName));
    EXPECT_TRUE(device.tmrReinitTries->isActive());
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());

    // A good re-check resumes polling but the device stays not working.
    status.script({ ScriptedUsbStatus::status(0) });
    // The timer's slot is called directly, so the test needs no waiting and no event loop.
    device.tmrReinitTries_Timer();
    EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
    EXPECT_FALSE(device.tmrReinitTries->isActive());
    EXPECT_FALSE(device.Working);
    EXPECT_FALSE(queue.paused.contains(ReceiptPrinterName));
    EXPECT_EQ(levelOf(QStringLiteral("Recover procedure succesfully done.")), QStringLiteral("W"));
}

TEST_F(UsbPrinterInitTest, RefusedResetAtStartClosesTheDevice)
{
    status.script({ ScriptedUsbStatus::failedRead() });
    // A result other than 0 means that the reset was refused. There is then nothing to wait for,
    // so Failure is raised at once and no re-check is started.
    status.reset.result = 3;
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    EXPECT_FALSE(device.init(1000, false));
    EXPECT_TRUE(logged(QStringLiteral("Failed to retry Reset Printer... ")));
    EXPECT_EQ(failure.count(), 1);
    EXPECT_FALSE(device.tmrReinitTries->isActive());
}

TEST_F(UsbPrinterInitTest, LabelFilesMustHoldAllTwentyFields)
{
    // Takes the site's own label file as the valid sample. If it can't be opened the sample is
    // empty, and the length check below ends the test.
    const QByteArray good = [&] {
        QFile file(labelFile("ChiCas.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_EQ(good.size(), UsbLabelFile::FileLength);

    struct Case
    {
        const char *name;
        QByteArray chinese;
        bool thaiPresent;
        bool result;
        const char *line;
    };
    QByteArray noMark = good;
    // Only the first byte changes and the length stays valid, so the case can fail on the encoding
    // mark alone.
    noMark[0] = 'x';
    // The length is a minimum: 184 bytes and 194 bytes pass, while 183 are one too few.
    const Case cases[] = {
        { "exactly 184 bytes", good, true, true, nullptr },
        { "longer file", good + QByteArray(10, 'z'), true, true, nullptr },
        { "183 bytes", good.left(183), true, false, "Err Code: 62 :Input past end of file: " },
        { "not UTF-16", noMark, true, false, "Err Code: 13 :Label file is not UTF-16 little-endian text: " },
        { "Thai file missing", good, false, false, "Err Code: 53 :File not found: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        // The monitor is shared by all cases, so its count must start from 0 for the check of one
        // read or none.
        status.readCount = 0;
        writeFile(labelFile("ChiCas.txt"), c.chinese);
        if (!c.thaiPresent)
            QFile::remove(labelFile("ThaiCas.txt"));
        EXPECT_EQ(startDevice(), c.result);
        if (c.line) {
            EXPECT_TRUE(loggedPart(QString::fromLatin1(c.line)));
        }
        // A bad label file stops the start before the status is read.
        EXPECT_EQ(status.readCount, c.result ? 1 : 0);
        // The Chinese labels are complete even though the start failed on the Thai file.
        if (!c.thaiPresent) {
            EXPECT_EQ(device.chineseLabels().size(), UsbLabelFile::FieldCount);
        }
        // Puts the Thai file back for the next case. The Chinese sample serves here because it has
        // a valid mark and length.
        writeFile(labelFile("ThaiCas.txt"), good);
    }
}

TEST_F(UsbPrinterInitTest, MissingLabelKeyFailsTheStart)
{
    site.setIni(QStringLiteral("Printer"), QStringLiteral("txtThaiCas"), QString());
    EXPECT_FALSE(startDevice());
    // Without a file name the path is just the image folder, and the error names that folder.
    EXPECT_TRUE(loggedPart(QStringLiteral("Err Code: 53 :File not found: ") + gSettings.ImgPath));
}

TEST_F(UsbPrinterInitTest, LabelFieldsAreDecodedFromUtf16)
{
    ASSERT_TRUE(startDevice());
    EXPECT_EQ(device.chineseLabels().first(), QStringLiteral("日期："));
    // The lengths count UTF-16 units, not bytes. Checking a late field and one from the Thai file
    // would show a shift in the field borders that the first label hides.
    EXPECT_EQ(device.chineseLabels().last().size(), 1);
    EXPECT_EQ(device.thaiLabels()[2].size(), 5);
}

TEST_F(UsbPrinterInitTest, TestPrintGivesTheAsteriskPattern)
{
    status.script({ ScriptedUsbStatus::status(0) });
    // The second argument asks for the test print, which startDevice leaves out.
    ASSERT_TRUE(device.init(1000, true));
    ASSERT_EQ(documents.size(), 1);
    const PrintedDocument &document = documents.first();
    EXPECT_EQ(document.paperSize, 12);
    const QStringList lines = document.texts();
    // Four heading lines, two of them blank, then 21 lines with an asterisk.
    ASSERT_EQ(lines.size(), 4 + 21);
    EXPECT_EQ(lines.mid(0, 4), (QStringList { QString(), QStringLiteral("Miv CAS Printer"),
                                              QStringLiteral("Initialization Successful."), QString() }));
    EXPECT_EQ(lines[4], QStringLiteral("*"));
    // The asterisk moves from column 0 to column 40 in 20 steps, which is two columns a line when
    // the steps are even.
    EXPECT_EQ(lines.last(), QString(40, QLatin1Char(' ')) + QLatin1Char('*'));
    EXPECT_TRUE(QFile::exists(document.outputFile));
}

} // namespace
