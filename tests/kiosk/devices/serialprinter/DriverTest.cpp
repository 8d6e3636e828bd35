#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

namespace {

class DriverTest : public PrinterFixture
{
};

struct StatusCase
{
    qint32 status;
    int printerState;
    // Also the expected state of the tick, which stops together with the printer.
    bool working;
    const char *event; // "" for none
    bool tickGoesOn; // the tick continues to the sending step
};

TEST_F(DriverTest, StatusTable)
{
    // The more serious finding wins where bits are combined: 0x25 holds both 0x1 and 0x4 and
    // counts as paper end, while 0x24 holds 0x4 without 0x1 and counts as near paper end. 0x20 and
    // 0x8 alone do not disturb printing.
    const StatusCase table[] = {
        { -1, 3, false, "Failure", false },
        { qint32(0x01000000), 3, false, "Failure", false },
        { qint32(0x80000020), 3, false, "Failure", false },
        { 0x1, 1, false, "PaperEnd", false },
        { 0x25, 1, false, "PaperEnd", false },
        { 0x4, 2, true, "NearPaperEnd", false },
        { 0x24, 2, true, "NearPaperEnd", false },
        { 0x20, 0, true, "", true },
        { 0x8, 0, true, "", true },
    };
    for (const StatusCase &row : table) {
        // Each row needs a fresh printer, as a failure stops the tick for good. The framework also
        // runs SetUp before the loop and TearDown after it, so the fixture has to bear both being
        // repeated.
        SetUp();
        openPrinter();
        // The release is set so that the status alone decides whether the start-up command goes
        // out.
        release.setBlnStartPrint(true);
        QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
        QSignalSpy paperEnd(printer.get(), &frmUserPrinter::PaperEnd);
        QSignalSpy nearEnd(printer.get(), &frmUserPrinter::NearPaperEnd);
        engine->status = row.status;
        printer->tmrPrinter_Timer();

        // The cast to unsigned makes -1 appear as ffffffff, the form in which the log holds it in
        // capitals.
        const QString where = QString::number(quint32(row.status), 16);
        EXPECT_EQ(printer->hostState(), row.printerState) << where.toStdString();
        EXPECT_EQ(printer->Working(), row.working) << where.toStdString();
        EXPECT_EQ(printer->tickRunning(), row.working) << where.toStdString();
        EXPECT_EQ(failure.count(), QByteArray(row.event) == "Failure" ? 1 : 0) << where.toStdString();
        EXPECT_EQ(paperEnd.count(), QByteArray(row.event) == "PaperEnd" ? 1 : 0) << where.toStdString();
        EXPECT_EQ(nearEnd.count(), QByteArray(row.event) == "NearPaperEnd" ? 1 : 0) << where.toStdString();
        // The start-up command is sent only when the tick goes on.
        EXPECT_EQ(engine->sent.size(), row.tickGoesOn ? 1 : 0) << where.toStdString();
        EXPECT_TRUE(logged(QStringLiteral("printer status: ") + where.toUpper()));
        TearDown();
    }
}

TEST_F(DriverTest, NearPaperEndStaysReportedAcrossLaterChanges)
{
    openPrinter();
    QSignalSpy nearEnd(printer.get(), &frmUserPrinter::NearPaperEnd);
    engine->status = 0x4;
    printer->tmrPrinter_Timer();
    EXPECT_EQ(nearEnd.count(), 1);
    EXPECT_TRUE(logged(QStringLiteral("Near paper end: 4")));
    // The status changes, but its 0x4 bit stays set, so the warning is not raised a second time.
    engine->status = 0x24;
    printer->tmrPrinter_Timer();
    EXPECT_EQ(nearEnd.count(), 1);
    EXPECT_EQ(printer->hostState(), 2);
    EXPECT_TRUE(printer->Working());
}

TEST_F(DriverTest, NotRespondingOnTheFirstTickAfterInit)
{
    ASSERT_TRUE(printer->init(false));
    QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
    engine->status = -1;
    // The very first tick must already judge the status, with no earlier good answer to compare it
    // with.
    printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 1);
    EXPECT_EQ(printer->hostState(), 3);
    EXPECT_FALSE(printer->tickRunning());
    EXPECT_FALSE(printer->Working());
    EXPECT_TRUE(logged(QStringLiteral("Printer is not responding: FFFFFFFF")));
}

TEST_F(DriverTest, InitLogsThePortAndStartsTheEngine)
{
    ASSERT_TRUE(printer->init(false));
    EXPECT_TRUE(logged(QStringLiteral("Printer on COM 3@ 230400")));
    EXPECT_EQ(engine->lastPort, 3);
    EXPECT_EQ(engine->lastBaud, 230400);
    EXPECT_TRUE(printer->tickRunning());
    EXPECT_EQ(printer->PresenterState(), 2);
    // The start-up command waits in both queues.
    EXPECT_EQ(printer->QueueCount(), 1);
    // Both queues hold the command in slot 0 while the count is 1: a slot is counted once for the
    // two languages together.
    EXPECT_EQ(printer->EnglishQueue().at(0).Data, frmUserPrinter::StartUpCommand);
    EXPECT_EQ(printer->ChineseQueue().at(0).Data, frmUserPrinter::StartUpCommand);
}

TEST_F(DriverTest, InitFailsWhenTheEngineDoesNotStart)
{
    engine->startResult = 6001;
    EXPECT_FALSE(printer->init(false));
    EXPECT_FALSE(printer->Working());
    // A failed start must not leave the tick running, or it would go on asking an engine that is
    // not there.
    EXPECT_FALSE(printer->tickRunning());
    EXPECT_TRUE(logged(QStringLiteral("Printer init error: 6001")));
}

TEST_F(DriverTest, EntriesDrainOnlyWhileThePrintReleaseIsSet)
{
    openPrinter();
    // Ticks without the release neither send the entry nor drop it, so one tick is enough once the
    // release is set.
    for (int i = 0; i < 5; ++i)
        printer->tmrPrinter_Timer();
    EXPECT_TRUE(engine->sent.isEmpty());
    EXPECT_EQ(printer->QueueCount(), 1);
    release.setBlnStartPrint(true);
    printer->tmrPrinter_Timer();
    EXPECT_EQ(engine->sent, QList<QByteArray> { frmUserPrinter::StartUpCommand });
    EXPECT_EQ(printer->QueueCount(), 0);
}

TEST_F(DriverTest, TestTicketIsQueuedReleasedAndDelivered)
{
    ASSERT_TRUE(printer->init(true));
    // init(true) queues the ticket and sets the release itself; after init(false) the queue would
    // wait.
    EXPECT_TRUE(release.blnStartPrint());
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    QSignalSpy taken(printer.get(), &frmUserPrinter::TicketTaken);
    // init() leaves the presenter in state 2, waiting for a ticket to be taken. None is there, so
    // the first tick already reports it taken.
    printer->tmrPrinter_Timer();
    EXPECT_EQ(taken.count(), 1);
    drain();
    EXPECT_EQ(delivered.count(), 1);
    const QByteArray all = engine->allSent();
    EXPECT_TRUE(all.startsWith(frmUserPrinter::StartUpCommand + QByteArray("\x1B\x64\x13")));
    EXPECT_TRUE(all.contains("Miv CAS Printer\r\nInitialization Successful.\r\n"));
    EXPECT_TRUE(all.contains("         ************************\r\n"));
    EXPECT_TRUE(all.contains(QByteArray(40, ' ') + "*\r\n"));
    EXPECT_TRUE(all.endsWith(frmUserPrinter::CutEjectCommand));
    // The terms add up to 21 sends. A line split or joined differently would change this number
    // even with the same bytes in total.
    EXPECT_EQ(engine->sent.size(), 1 + 1 + 1 + 8 + 1 + 8 + 1);
}

TEST_F(DriverTest, DeviceCloseStopsEverything)
{
    openPrinter();
    release.setBlnStartPrint(true);
    // The result is false although the close went through, so it must not be read as a failure
    // here.
    EXPECT_FALSE(printer->DeviceClose());
    EXPECT_FALSE(release.blnStartPrint());
    EXPECT_FALSE(printer->Working());
    EXPECT_FALSE(printer->tickRunning());
    EXPECT_EQ(engine->stops, 1);
}

TEST_F(DriverTest, PresenterWaitsForTheTicketAndReportsItTaken)
{
    // Eject setting 0 is the one that runs the presenter states; with 1 the state stays 0 after a
    // printout.
    openPrinter(0);
    release.setBlnStartPrint(true);
    QSignalSpy taken(printer.get(), &frmUserPrinter::TicketTaken);
    printer->PrintLine(QStringLiteral("hello"), true);
    drain();
    ASSERT_EQ(printer->PresenterState(), 1);
    // With no ticket at the presenter yet, a tick leaves the state at 1.
    printer->tmrPrinter_Timer();
    EXPECT_EQ(printer->PresenterState(), 1);
    engine->status = 0x20; // the ticket reached the presenter
    printer->tmrPrinter_Timer();
    EXPECT_EQ(printer->PresenterState(), 2);
    EXPECT_EQ(printer->PresenterTicks(), 1);
    printer->tmrPrinter_Timer();
    // The ticket is gone from the presenter, which ends state 2 and reports it taken once.
    engine->status = 0;
    printer->tmrPrinter_Timer();
    EXPECT_EQ(printer->PresenterState(), 0);
    EXPECT_EQ(taken.count(), 1);
}

TEST_F(DriverTest, PresenterEjectsATicketLeftTooLong)
{
    openPrinter(0);
    // The ticket bit is set before printing starts, so state 1 lasts for a single tick below.
    engine->status = 0x20;
    printer->tmrPrinter_Timer(); // status change logged; presenter state 0 sends nothing
    printer->PrintLine(QStringLiteral("x"), true);
    drain();
    ASSERT_EQ(printer->PresenterState(), 1);
    printer->tmrPrinter_Timer();
    ASSERT_EQ(printer->PresenterState(), 2);
    engine->sent.clear();
    // The state became 2 on the tick above. The next 100 ticks send nothing, and the one after
    // them ejects, which fixes the limit from both sides.
    for (int i = 0; i < 100; ++i)
        printer->tmrPrinter_Timer();
    EXPECT_TRUE(engine->sent.isEmpty());
    printer->tmrPrinter_Timer();
    EXPECT_EQ(engine->sent, QList<QByteArray> { frmUserPrinter::EjectCommand });
    EXPECT_EQ(printer->PresenterState(), 0);
    EXPECT_TRUE(logged(QStringLiteral("Timeout, eject paper.")));
}

TEST_F(DriverTest, PresenterSensorLostAfterFortyTicks)
{
    openPrinter(0);
    QSignalSpy taken(printer.get(), &frmUserPrinter::TicketTaken);
    printer->PrintLine(QStringLiteral("x"), true);
    drain();
    ASSERT_EQ(printer->PresenterState(), 1);
    // The status never shows a ticket here. The message comes on the 42nd tick in state 1, so 41
    // must pass in silence.
    for (int i = 1; i <= 41; ++i)
        printer->tmrPrinter_Timer();
    EXPECT_FALSE(logged(QStringLiteral("Presenter Sensor lost. Continue..")));
    printer->tmrPrinter_Timer();
    EXPECT_TRUE(logged(QStringLiteral("Presenter Sensor lost. Continue..")));
    // The count is taken as a difference, so the check covers just the tick that follows the
    // message, whatever was reported before.
    const qsizetype before = taken.count();
    printer->tmrPrinter_Timer();
    EXPECT_EQ(taken.count(), before + 1);
}

TEST_F(DriverTest, EjectSettingOneRunsNoPresenterStates)
{
    openPrinter(1);
    printer->PrintLine(QStringLiteral("x"), true);
    drain();
    EXPECT_EQ(printer->PresenterState(), 0);
}

TEST_F(DriverTest, NoResponseCountIsPerPrintout)
{
    openPrinter();
    QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
    // The second argument true also sets the release, so the ticks below send without the test
    // setting it.
    printer->PrintLine(QStringLiteral("first"), true);
    engine->sendResults = { PrinterEngine::NotResponding };
    printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 0);
    // The entry is named by its slot and field, never by its bytes.
    EXPECT_TRUE(logged(QStringLiteral("Print String error code: 1774 Slot: 0 Kind: 0 Field: 0 Length: 7")));
    EXPECT_FALSE(logged(QStringLiteral("first")));
    drain();
    // The successful retry does not clear the count. It starts again with the next printout.
    EXPECT_EQ(printer->NoResponseCount(), 1);

    // The next printout starts counting again: one answer 6004 is retried.
    printer->PrintLine(QStringLiteral("second"), true);
    engine->sendResults = { PrinterEngine::NotResponding };
    printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 0);
    // A second silent answer within the same printout is one too many, so this tick aborts it.
    engine->sendResults = { PrinterEngine::NotResponding };
    printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 1);
    EXPECT_FALSE(printer->Working());
    EXPECT_TRUE(logged(QStringLiteral("Print aborted. Printer is not responding: 1774")));
}

TEST_F(DriverTest, RefusedEntriesAreGivenUpAfterABoundedNumberOfTries)
{
    openPrinter();
    QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
    printer->PrintLine(QStringLiteral("refused"), true);
    // More refusals are on hand than the driver may use up, so one that kept trying would log more
    // than MaxRefusals lines or fail twice.
    engine->sendResults = QList<int>(10, 7);
    for (int i = 0; i < 10; ++i)
        printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 1);
    EXPECT_FALSE(printer->Working());
    // Nine bytes are the seven letters of "refused" and the line end.
    EXPECT_EQ(logLines.filter(QStringLiteral("Print String error code: 7 Slot: 0 Kind: 0 Field: 0 Length: 9")).size(),
              frmUserPrinter::MaxRefusals);
    EXPECT_TRUE(logged(QStringLiteral("Print aborted. Printer refused the entry: 7")));
}

TEST_F(DriverTest, APrintoutIsDeliveredOnlyWhenItsLastCutIsPrinted)
{
    const struct
    {
        const char *how;
        qint32 status;
        QList<int> sendResults;
        bool delivered;
    } table[] = {
        { "printed", 0, {}, true },
        { "printer not responding", PrinterEngine::NoAnswer, {}, false },
        { "entry refused", 0, QList<int>(frmUserPrinter::MaxRefusals, PrinterEngine::WriteFailed), false },
    };
    for (const auto &row : table) {
        SetUp();
        openPrinter();
        // The holder takes the release back when the receipt is out, and
        // closes the printer on a failure, as the maintenance windows do.
        QObject::connect(printer.get(), &frmUserPrinter::ReceiptDelivered, printer.get(),
                         [this] { release.setBlnStartPrint(false); });
        QObject::connect(printer.get(), &frmUserPrinter::Failure, printer.get(), [this] { printer->DeviceClose(); });
        ASSERT_TRUE(printer->PrintLine(QStringLiteral("line"), true)) << row.how;
        // Set after PrintLine, so the line is already queued when the printer stops answering.
        engine->status = row.status;
        engine->sendResults = row.sendResults;
        drain();
        // A wait of 0 gives no further time, so the answer rests on what drain() has already done.
        EXPECT_EQ(printer->waitForDelivery(0), row.delivered) << row.how;
        TearDown();
    }
}

TEST_F(DriverTest, ImageNotRespondingAbortsOnTheFourthAnswer)
{
    openPrinter();
    QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
    printer->PrintImg(QStringLiteral("/no/such.bmp"), true);
    // An image is allowed more silent answers than a text line: three are retried and the fourth
    // aborts, where a line aborts on the second.
    engine->sendResults = QList<int>(4, PrinterEngine::NotResponding);
    for (int i = 0; i < 3; ++i)
        printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 0);
    printer->tmrPrinter_Timer();
    EXPECT_EQ(failure.count(), 1);
}

TEST_F(DriverTest, FlushEmptiesBothQueuesAndAllowsImagesAgain)
{
    openPrinter();
    printer->PrintLine(QStringLiteral("x"), false);
    Receipt withoutPictures;
    withoutPictures.withPictures = false;
    // Printing this head switches pictures off for the receipt, the state that the flush has to
    // undo.
    printer->PrintHead(withoutPictures, false);
    printer->FlushQ();
    EXPECT_EQ(printer->QueueCount(), 0);
    EXPECT_EQ(printer->WriteSlot(), 0);
    EXPECT_EQ(printer->ReadSlot(), 0);
    // The flush empties the slots but keeps them, so the queue stays at its full length.
    EXPECT_EQ(printer->EnglishQueue().size(), frmUserPrinter::QueueSlots);
    EXPECT_TRUE(printer->EnglishQueue().at(0).Data.isEmpty());
    EXPECT_TRUE(printer->receipt().withPictures);
    EXPECT_FALSE(printer->PrintOnce());
}

} // namespace
