/*
 * Sets up a card reader device with everything it emits captured for checking. SetUp starts the
 * site, opens the simulator and maps the port before it builds the reader, but leaves init to the
 * test, so that faults can be armed first. Signals are added to one list in the order they are
 * emitted, and the tracks and fault of the latest read are kept beside it. The helpers wait on
 * those records, on the reader's card state and on the simulator's own state, since each side
 * moves on only as the event loop runs.
 */
#pragma once

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/ComPorts.h"
#include "platform/WaitUntil.h"
#include "sim/cardreader/CardReaderSim.h"
#include "tests/support/TempSite.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A kiosk site, a simulated reader on a pseudo-terminal standing in for COM4,
// and the card reader device with short link times, its signals written down.
class CardReaderFixture : public ::testing::Test
{
protected:
    // A ceiling for one wait, far above the link times set in SetUp, so that repeated tries fit
    // inside it.
    static constexpr int Limit = 5000;

    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(sim.open()) << sim.errorString().toStdString();
        ComPorts::setDevice(4, sim.devicePath());
        // The logger is a shared instance that outlives the fixture, so the connection is kept in
        // order to be cut in TearDown.
        logConnection = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent,
                                         [this](const QString &line) { logLines << line; });
        reader = std::make_unique<frmCardReader>();
        frmCardReader::Timing timing;
        timing.link.ackMs = 100;
        timing.link.replyMs = 300;
        timing.link.windowMs = 100;
        timing.pollMs = 20;
        reader->setTiming(timing);
        record(&frmCardReader::CardCapture, "CardCapture");
        record(&frmCardReader::CardJam, "CardJam");
        record(&frmCardReader::CardJamIn, "CardJamIn");
        record(&frmCardReader::CardJamOut, "CardJamOut");
        record(&frmCardReader::CardTaken, "CardTaken");
        // The text becomes part of the entry, and waitForEvent compares whole entries, so a test
        // has to give the exact message.
        QObject::connect(reader.get(), &frmCardReader::CardFailure,
                         [this](const QString &text) { events << QStringLiteral("CardFailure:") + text; });
        QObject::connect(reader.get(), &frmCardReader::CardInPosition,
                         [this](const QString &t1, const QString &t2, const QString &t3, int fault) {
                             events << QStringLiteral("CardInPosition");
                             tracks = { t1, t2, t3 };
                             readFault = fault;
                         });
    }

    void TearDown() override
    {
        QObject::disconnect(logConnection);
        // The lists are declared after the reader and would be destroyed before it. Resetting it
        // here means a signal sent while it shuts down still finds them alive.
        reader.reset();
    }

    void record(void (frmCardReader::*signal)(), const char *name)
    {
        QObject::connect(reader.get(), signal, [this, name] { events << QString::fromLatin1(name); });
    }

    // Also true at once for an event recorded earlier, so clear the list before waiting for a
    // repeat.
    bool waitForEvent(const QString &event) { return waitUntil([&] { return events.contains(event); }, Limit); }
    bool waitForState(int state) { return waitUntil([&] { return reader->cardState() == state; }, Limit); }

    // Up and waiting for a card, with the record cleared.
    void bringUp()
    {
        ASSERT_TRUE(reader->init());
        ASSERT_TRUE(waitForState(frmCardReader::Waiting));
        // Waiting is only the reader's view. The simulator must have handled the enable command as
        // well before a test inserts a card, and the records are cleared last so that start-up
        // commands stay out of later counts.
        ASSERT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
        events.clear();
        sim.clearRecord();
    }

    // A card read and ejected to the gate.
    void insertAndRead()
    {
        ASSERT_TRUE(sim.insertCard(card));
        ASSERT_TRUE(waitForEvent(QStringLiteral("CardInPosition")));
        ASSERT_TRUE(waitForState(frmCardReader::Ejected));
        ASSERT_TRUE(waitUntil([&] { return sim.cardPosition() == CardReaderSim::AtGate; }, Limit));
    }

    // Gives -1 when the query returns no row, which keeps a failed query from passing as a count
    // of zero.
    int eventCount(const QString &code)
    {
        const Recordset rows = gSettings.DBConn->query(
            QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = ?"), { code });
        return rows.hasRows() ? rows.field(0).toInt() : -1;
    }

    const CardReaderSim::Tracks card { "%B4000001234567899^CARDHOLDER/TEST^2912101000000000000?",
                                       ";4000001234567899=29121010000000000?", ";011234567890123456=0000?" };

    TempSite site;
    CardReaderSim sim;
    std::unique_ptr<frmCardReader> reader;
    QStringList events;
    QStringList logLines;
    QStringList tracks;
    // Stays -1 until a read is reported; a negative read sets it to 1.
    int readFault = -1;
    QMetaObject::Connection logConnection;
};
