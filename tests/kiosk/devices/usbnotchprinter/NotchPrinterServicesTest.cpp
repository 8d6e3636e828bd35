/*
 * Exercises the notch printer's services beside receipt printing: masked copies of cheque
 * pictures, raw commands, the settings dump, report printing, the delivery check, the test page
 * and the receipt head. Each test begins with a started device and cleared records, so what it
 * finds in documents, queue and logLines comes from its own calls. Calls that print leave
 * documents whose items are compared by text and by place in millimetres. Those records add up
 * during a test, so one that calls the device repeatedly either clears them between calls or
 * counts them together.
 */
#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace {

class NotchPrinterServicesTest : public NotchPrinterFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the records are cleared after the start, so that nothing logged or
        // printed while starting is counted by a test. A failed assertion here also keeps the test
        // body from running.
        NotchPrinterFixture::SetUp();
        ASSERT_TRUE(startDevice());
        clearRecords();
    }

    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // alike. Comparing with non-empty bytes fails for both.
    static QByteArray bytesOf(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // WriteOnly truncates, so the bytes replace whatever the file held. The file is closed when
    // the function returns, so the device can read it at once. A failed assertion leaves only this
    // helper; the calling test goes on.
    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A BMP-looking file of the given length whose bytes count up.
    static QByteArray picture(int length)
    {
        QByteArray bytes(length, '\0');
        // The values run from 0 to 250 and then start again. A block shifted by 256 bytes
        // therefore differs by 5 at each place and does not pass for the right one.
        for (int i = 0; i < length; ++i)
            bytes[i] = char(i % 251);
        // The two letters replace the first two counted bytes, so the length must be at least 2.
        bytes[0] = 'B';
        bytes[1] = 'M';
        return bytes;
    }
};

TEST_F(NotchPrinterServicesTest, MaskedCopyLaysTheMaskOverTheBandAndKeepsTheLength)
{
    const QByteArray mask(1000, 'M');
    write(gSettings.ImgPath + QStringLiteral("blurusb.bmp"), mask);
    struct Case
    {
        int length;
        bool masked;
    };
    // The three lengths cover a picture too short to be masked, one with plenty of room and one
    // that ends soon after the overlay begins.
    for (const Case c : { Case { 4000, false }, Case { 10000, true }, Case { 4500, true } }) {
        SCOPED_TRACE(c.length);
        const QString source = gSettings.ChqImgPath + QStringLiteral("F0001.bmp");
        write(source, picture(c.length));
        const QString copy = device.BlurImageFile(source);
        ASSERT_EQ(copy, gSettings.TempPicPath + QStringLiteral("F0001.bmp"));
        QByteArray expected = picture(c.length);
        if (c.masked) {
            // Only as many mask bytes are expected as fit between the offset and the picture's
            // end: a picture ending 300 bytes after the offset would take 300 of the 1000. Without
            // this limit the replacement would make the expected bytes longer than the picture.
            const qsizetype count = std::min<qsizetype>(mask.size(), c.length - MaskedImageCopy::OverlayOffset);
            expected.replace(MaskedImageCopy::OverlayOffset, count, mask.left(count));
        }
        EXPECT_EQ(bytesOf(copy), expected);
        // The mask must go into the copy alone; the source keeps its unmasked bytes.
        EXPECT_EQ(bytesOf(source), picture(c.length));
    }
}

TEST_F(NotchPrinterServicesTest, MaskedCopyOfAPictureAlreadyInTheCopyFolderIsMadeFromIt)
{
    write(gSettings.ImgPath + QStringLiteral("blurusb.bmp"), QByteArray(100, 'M'));
    // Source and target are the same path here. A copy that emptied its target before reading the
    // source would lose the picture.
    const QString source = gSettings.TempPicPath + QStringLiteral("F0002.bmp");
    write(source, picture(5000));
    EXPECT_EQ(device.BlurImageFile(source), source);
    QByteArray expected = picture(5000);
    expected.replace(MaskedImageCopy::OverlayOffset, 100, QByteArray(100, 'M'));
    EXPECT_EQ(bytesOf(source), expected);
}

TEST_F(NotchPrinterServicesTest, MaskedCopyRefusesWhatItCannotMask)
{
    const QString png = gSettings.ChqImgPath + QStringLiteral("F0003.png");
    // The pixels are left unset, because the case depends on the file's format and not on what it
    // shows.
    QImage(20, 20, QImage::Format_RGB32).save(png, "PNG");
    const QString bmp = gSettings.ChqImgPath + QStringLiteral("F0004.bmp");
    write(bmp, picture(5000));
    struct Case
    {
        QString source;
        bool removeMask;
        const char *description;
    };
    // The last case names a picture that exists, so its "File not found" comes from the mask file,
    // which the loop deletes first. It has to stay last, as the mask is not put back for later
    // cases.
    const Case cases[] = {
        { png, false, "Invalid picture: not a BMP file" },
        { gSettings.ChqImgPath + QStringLiteral("none.bmp"), false, "File not found" },
        { bmp, true, "File not found" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        if (c.removeMask)
            QFile::remove(gSettings.ImgPath + QStringLiteral("blurusb.bmp"));
        logLines.clear();
        EXPECT_TRUE(device.BlurImageFile(c.source).isEmpty());
        EXPECT_TRUE(loggedPart(QString::fromLatin1(c.description)));
        EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: BlurImageFile")));
        // A refusal must not leave a partial or unmasked copy behind in the copy folder.
        EXPECT_FALSE(QFile::exists(gSettings.TempPicPath + QFileInfo(c.source).fileName()));
    }
}

TEST_F(NotchPrinterServicesTest, RawCommandsGoToTheQueueAndTheirBytesAreLoggedInHex)
{
    // The length is given because the command holds a zero byte, which would otherwise end it
    // after two bytes.
    const QByteArray command("\x1B\x40\x00\x0A", 4);
    EXPECT_TRUE(device.SendUSBCommand(command));
    EXPECT_EQ(queue.rawJobs.value(NotchQueue), QList<QByteArray> { command });
    EXPECT_EQ(levelOf(QStringLiteral("SendUSBCommand Update Successfully: 1B 40 00 0A")), QStringLiteral("-"));
    EXPECT_TRUE(queue.calls.contains(QStringLiteral("Raw:") + NotchQueue + QStringLiteral(":Test Print With Command")));

    // From here the queue turns jobs away. The same bytes must then be logged as a warning, and
    // the caller gets false.
    queue.refusing.insert(NotchQueue);
    EXPECT_FALSE(device.SendUSBCommand(command));
    EXPECT_EQ(levelOf(QStringLiteral("Failed to Send USB Command: 1B 40 00 0A")), QStringLiteral("W"));

    // A queue the print system does not know: false and nothing logged.
    device.printer().device().setDeviceName(QStringLiteral("Unknown"));
    // The entries of the two sends above have to go first, or the check for an empty log would
    // fail on them.
    logLines.clear();
    EXPECT_FALSE(device.SendUSBCommand(command));
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(NotchPrinterServicesTest, TheSettingsDumpIsWrittenOnDemandAndBounded)
{
    const QString dump = gSettings.AppPath + QStringLiteral("DebugPrinterSetting.txt");
    device.DebugPrinterSetting(QStringLiteral("Before"));
    device.DebugPrinterSetting(QStringLiteral("After"));
    // Skipping empty parts drops the piece after the last line break, so the size counts only
    // lines with text.
    QStringList lines = QString::fromUtf8(bytesOf(dump)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Both calls append to one file with 41 lines each, so the second dump begins at index 41. The
    // time is compared exactly, which relies on a clock that stands still.
    ASSERT_EQ(lines.size(), 2 * 41);
    EXPECT_EQ(lines[0], QStringLiteral("State: Before 10:15:30"));
    EXPECT_EQ(lines[5], QStringLiteral("DeviceName   ") + NotchQueue);
    EXPECT_EQ(lines[18], QStringLiteral("Font.Strikethr              False"));
    EXPECT_EQ(lines[40], QString(61, QLatin1Char('*')));
    EXPECT_TRUE(lines[41].startsWith(QStringLiteral("State: After")));

    // A dump grown past its bound starts afresh.
    write(dump, QByteArray(70 * 1024, 'x'));
    device.DebugPrinterSetting(QStringLiteral("Again"));
    lines = QString::fromUtf8(bytesOf(dump)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 41);
    // The filler has no line break, so a dump appended to it would share its first line and still
    // give 41 lines. This check is the one that tells a fresh file from a grown one.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("State: Again")));
}

TEST_F(NotchPrinterServicesTest, AReportEndsWithTheMarkForWhereItsTextEnded)
{
    const QString report = gSettings.ReportPath + QStringLiteral("report.txt");
    const auto writeReport = [&report](int lines) {
        QByteArray text;
        for (int i = 1; i <= lines; ++i)
            text += "Line " + QByteArray::number(i) + "\r\n";
        write(report, text);
    };
    // The report's line height on this printer.
    writeReport(2);
    ASSERT_TRUE(device.PrintLog(report));
    ASSERT_EQ(documents.size(), 1);
    // This refers into documents and must not be used once they are cleared below; the line height
    // is copied out of it.
    const QList<PrintItem> &two = documents[0].pages[0].items;
    const double line = mm(documents[0], two[1].position.y() - two[0].position.y());
    // The height is used as a divisor next, so a zero or tiny value has to stop the test here.
    ASSERT_GT(line, 2);
    // Lines that end the text near the given place, starting from 50 mm.
    const auto linesTo = [line](double end) { return int(std::ceil((end - 50) / line)); };

    struct Case
    {
        int lines;
        QList<QPair<QString, double>> endMarks; // per document: mark and its place
    };
    // Text that ends further down gets a mark with more dots at a lower place. In the last case
    // the line counts are added: with 4 mm lines, 102 + 38 = 140 lines fill one form and continue
    // on a second.
    const Case cases[] = {
        { 1, { { QStringLiteral("."), 140 } } },
        { linesTo(200), { { QStringLiteral(".."), 305 } } },
        { linesTo(400), { { QStringLiteral("..."), 470 } } },
        // A page break with lines remaining, then a page that starts at 50 mm.
        { linesTo(455) + linesTo(200), { { QStringLiteral("........"), 470 }, { QStringLiteral(".."), 305 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        writeReport(c.lines);
        documents.clear();
        logLines.clear();
        ASSERT_TRUE(device.PrintLog(report));
        // The expected marks are indexed by document below, so the numbers must agree before the
        // loop starts.
        ASSERT_EQ(documents.size(), c.endMarks.size());
        for (qsizetype d = 0; d < documents.size(); ++d) {
            const QList<PrintItem> &items = documents[d].pages[0].items;
            EXPECT_EQ(items.last().text, c.endMarks[d].first);
            EXPECT_NEAR(mm(documents[d], items.last().position.y()), c.endMarks[d].second, 0.2);
            EXPECT_NEAR(mm(documents[d], items.first().position.y()), 50, 0.2);
        }
        EXPECT_TRUE(loggedPart(QStringLiteral("is successfully printed on 05/03/2024 10:15:30")));
    }

    device.isPaperAvailable = false;
    documents.clear();
    EXPECT_FALSE(device.PrintLog(report));
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(levelOf(QStringLiteral("PaperEnd/Printer is NOT working...")), QStringLiteral("W"));

    // The flag has to be set again, or this call would be refused for want of paper and never show
    // how a missing report is handled.
    device.isPaperAvailable = true;
    EXPECT_FALSE(device.PrintLog(report + QStringLiteral(".missing")));
    EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: PrintLog")));
}

TEST_F(NotchPrinterServicesTest, APageMarkInAReportEndsTheFormAndIsNotPrinted)
{
    const QString report = gSettings.ReportPath + QStringLiteral("report.txt");
    // The second mark ends the text. It closes the form of the last part but must not start an
    // empty third one.
    write(report, "First part\r\n!-\r\nSecond part\r\nLast line\r\n!-\r\n");
    ASSERT_TRUE(device.PrintLog(report));
    ASSERT_EQ(documents.size(), 2);
    // Each part on a form of its own, ended by the mark for where its text
    // ended, and starting where a report starts.
    EXPECT_EQ(documents[0].texts(), (QStringList { QStringLiteral("First part"), QStringLiteral(".") }));
    EXPECT_EQ(documents[1].texts(),
              (QStringList { QStringLiteral("Second part"), QStringLiteral("Last line"), QStringLiteral(".") }));
    for (const PrintedDocument &document : std::as_const(documents)) {
        const QList<PrintItem> &items = document.pages[0].items;
        EXPECT_NEAR(mm(document, items.first().position.y()), 50, 0.2);
        // Both parts are short, so both end marks stand at the first of the places, 140 mm.
        EXPECT_NEAR(mm(document, items.last().position.y()), 140, 0.2);
    }
}

TEST_F(NotchPrinterServicesTest, APrintIsDeliveredOnceItsJobWasCompletedByAPrinterThatAnswersWell)
{
    using S = ScriptedUsbStatus;
    using J = PrintQueue::JobState;
    struct Case
    {
        const char *name;
        J job;
        UsbStatus::Reply read;
        bool delivered;
    };
    // Delivery needs both halves: a completed job and a good answer from the printer. Each failing
    // case spoils just one of them.
    const Case cases[] = {
        { "printed", J::Completed, S::status(0), true },
        { "printer offline", J::Completed, S::failedRead(1), false },
        { "paper jam", J::Completed, S::status(255), false },
        { "paper out", J::Completed, S::status(1), false },
        { "job still in the queue", J::Pending, S::status(0), false },
        { "job aborted", J::Aborted, S::status(0), false },
        { "job held", J::Held, S::status(0), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A good status lets the print itself go out. The case's own reply is scripted only
        // afterwards, so that it meets waitForDelivery and not AlignCAS.
        status.script({ S::status(0) });
        ASSERT_TRUE(device.AlignCAS(1));
        // The state is set after printing, when the job it is meant for has been sent.
        queue.setAllJobs(c.job);
        queue.cancelled.clear();
        status.script({ c.read });
        EXPECT_EQ(device.waitForDelivery(50), c.delivered);
        EXPECT_EQ(loggedPart(QStringLiteral("Print not delivered: ")), !c.delivered);
        // A job that could still print is cancelled.
        EXPECT_EQ(queue.cancelled.size(), c.job == J::Pending || c.job == J::Held ? 1 : 0);
        // Without this, a "Print not delivered" entry would still be found in the next case.
        logLines.clear();
    }
}

TEST_F(NotchPrinterServicesTest, TestPageAndMediaSettings)
{
    EXPECT_TRUE(device.TestCASPrinter(QStringLiteral("Test line"), gSettings.AppPath + QStringLiteral("bmp/headEn.bmp")));
    EXPECT_TRUE(device.TestCASPrinter(QStringLiteral("Test line"), QString()));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].paperSize, frmUserPrinterUSB_NOTCH::TestPaperSize);
    EXPECT_EQ(documents[0].pictureCount(), 1);
    EXPECT_TRUE(documents[0].texts().contains(QStringLiteral("Test line")));
    // Without a picture the page holds a single space, and even the given test line is left out.
    EXPECT_EQ(documents[1].texts(), QStringList { QStringLiteral(" ") });
    // The test page uses a paper size of its own, so the notch size must be back afterwards for
    // the receipts that follow.
    EXPECT_EQ(device.printer().device().PaperSize(), frmUserPrinterUSB_NOTCH::NotchPaperSize);

    EXPECT_FALSE(device.TestCASPrinter(QStringLiteral("Test line"), gSettings.AppPath + QStringLiteral("bmp/none.bmp")));
    EXPECT_TRUE(loggedPart(QStringLiteral("- TestCASPrinter failled.")));

    // A media name without a size: the page set-up says so in its entry.
    site.setIni(QStringLiteral("Printer"), QStringLiteral("NotchPaper"), QStringLiteral("A4"));
    logLines.clear();
    device.ResetPrinterScale();
    EXPECT_TRUE(logged(QStringLiteral("Error Number: 380\r\nError Source: frmUserPrinterUSB_NOTCH\r\n"
                                      "Error Description: Invalid property value: [Printer] NotchPaper 'A4' names no media size")));
    // This name gives a height but no width, so no size can be made of it. The next one carries
    // both in its last part, 4 by 6 inches.
    EXPECT_FALSE(PrinterObject::mediaSize(QStringLiteral("custom_x_80mm")).isValid());
    EXPECT_EQ(PrinterObject::mediaSize(QStringLiteral("na_index-4x6_4x6in")).size(QPageSize::Inch), QSizeF(4, 6));
}

TEST_F(NotchPrinterServicesTest, HeadWithLabelsPlacesALongAccountNameToEndInColumn37)
{
    // The indents fit 17 columns, reduced where the name would pass column 37: 7 letters keep 17,
    // 25 letters get 37 - 25 = 12, and 37 letters get 0.
    for (const auto &[name, indent] : { std::pair { QStringLiteral("SAVINGS"), 17 },
                                        std::pair { QString(25, QLatin1Char('N')), 12 },
                                        std::pair { QString(37, QLatin1Char('N')), 0 } }) {
        SCOPED_TRACE(name.size());
        Receipt receipt = depositReceipt(0);
        receipt.head.acctName = name;
        receipt.exceptionCode = QStringLiteral("4044");
        // PrintHead hands the receipt to the device; PrintHeadUSB takes no argument and prints
        // from what was left there. Clearing the documents between them leaves only the second
        // call's output to be checked.
        device.PrintHead(receipt, false);
        documents.clear();
        device.PrintHeadUSB();
        device.EndPrintJob();
        ASSERT_EQ(documents.size(), 1);
        const QStringList texts = documents[0].texts();
        EXPECT_TRUE(texts.contains(QString(indent, QLatin1Char(' ')) + name));
        EXPECT_TRUE(texts.contains(QStringLiteral("Bank Ref No:     MIV001-4044")));
        // A cheque count of 0 is not printed.
        EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("Cheque accepted:")));
        EXPECT_EQ(documents[0].pictureCount(), 1);
    }
}

TEST_F(NotchPrinterServicesTest, PageTailAndDummyPrint)
{
    device.PrintPageTail(4);
    // The page tail stays in an open job until this call ends it, while DummyPrint below yields
    // its document without one.
    device.EndPrintJob();
    device.DummyPrint();
    ASSERT_EQ(documents.size(), 2);
    // Page 0 of 0 is the last page: the tail note is painted.
    EXPECT_EQ(documents[0].pictureCount(), 1);
    EXPECT_EQ(documents[1].texts(), QStringList { QStringLiteral("dummy printing") });
}

} // namespace
