/*
 * Plays a list of scenario steps one after another, with m_next as the index of the current one.
 * runNext carries out a step and, through finishStep, queues itself on the event loop for the
 * next. A step that cannot go on yet starts m_timer and is run again from its beginning when that
 * fires. m_busy carries over between those runs and tells a wait that has just begun from one
 * whose time is up. A command from the reader can end a waiting step early through onCommand.
 */
#include "sim/cardreader/CardReaderScenarioRunner.h"

#include <QFile>

namespace {
constexpr int RetryMs = 100;
}

CardReaderScenarioRunner::CardReaderScenarioRunner(CardReaderSim &reader, QList<CardReaderScenarioStep> steps,
                                                   QObject *parent)
    : QObject(parent), m_reader(reader), m_steps(std::move(steps))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CardReaderScenarioRunner::runNext);
    connect(&m_reader, &CardReaderSim::commandReceived, this, &CardReaderScenarioRunner::onCommand);
}

void CardReaderScenarioRunner::start()
{
    m_next = 0;
    QTimer::singleShot(0, this, &CardReaderScenarioRunner::runNext);
}

void CardReaderScenarioRunner::retryLater(int ms)
{
    m_busy = true;
    m_timer.start(ms);
}

void CardReaderScenarioRunner::finishStep()
{
    m_busy = false;
    m_waitingForCommand = false;
    ++m_next;
    // Queued rather than called, so a long scenario does not nest calls and the event loop can
    // serve the reader between steps.
    QTimer::singleShot(0, this, &CardReaderScenarioRunner::runNext);
}

void CardReaderScenarioRunner::onCommand(CardReaderSim::Command command)
{
    if (!m_waitingForCommand || m_next >= m_steps.size())
        return;
    const CardReaderScenarioStep &step = m_steps.at(m_next);
    if (step.command == CardReaderSim::Command::Any || step.command == command) {
        // A timer left running would fire into the next step and run it early or cut its wait
        // short.
        m_timer.stop();
        emit progress(QStringLiteral("kiosk sent ") + CardReaderSim::nameOf(command));
        finishStep();
    }
}

void CardReaderScenarioRunner::runNext()
{
    if (m_next >= m_steps.size()) {
        m_busy = false;
        emit done();
        return;
    }
    const CardReaderScenarioStep &step = m_steps.at(m_next);
    using Step = CardReaderScenarioStep;
    switch (step.kind) {
    case Step::Tracks:
        m_tracks = step.tracks;
        break;
    case Step::PowerOn:
        m_reader.powerOnWithCard(step.position, m_tracks);
        emit progress(QStringLiteral("power on"));
        break;
    case Step::Insert:
        if (!m_reader.insertCard(m_tracks)) {
            retryLater(RetryMs);
            return;
        }
        emit progress(QStringLiteral("card inserted"));
        break;
    case Step::InsertAtGate:
        m_reader.placeCardAtGate(m_tracks);
        emit progress(QStringLiteral("card at the gate"));
        break;
    case Step::Take:
        if (!m_reader.takeCard()) {
            retryLater(RetryMs);
            return;
        }
        emit progress(QStringLiteral("card taken"));
        break;
    case Step::Leave:
        emit progress(QStringLiteral("card left"));
        break;
    case Step::Wait:
        // On the first run m_busy is false and the timer starts, say with 500 ms; 500 ms later the
        // step runs again, finds m_busy true and ends.
        if (!m_busy) {
            retryLater(step.ms);
            return;
        }
        break;
    case Step::WaitFor:
        if (!m_busy) {
            m_busy = true;
            m_waitingForCommand = true;
            // With 0 ms no timer runs and the step waits for the command without limit; otherwise
            // the timeout brings it back here with m_busy set, and it gives up.
            if (step.ms > 0)
                m_timer.start(step.ms);
            return;
        }
        emit progress(QStringLiteral("gave up waiting for ") + CardReaderSim::nameOf(step.command));
        break;
    case Step::WaitForFile:
        if (!QFile::exists(step.path)) {
            retryLater(RetryMs);
            return;
        }
        // Removed so that the same path can signal again, for instance after a Repeat.
        QFile::remove(step.path);
        emit progress(QStringLiteral("customer at the slot"));
        break;
    case Step::AddFault:
        m_reader.addFault(step.fault, step.command, step.times);
        break;
    case Step::ClearFaults:
        m_reader.clearFaults();
        break;
    case Step::Repeat:
        m_busy = false;
        m_next = 0;
        QTimer::singleShot(0, this, &CardReaderScenarioRunner::runNext);
        return;
    case Step::Quit:
        m_busy = false;
        m_next = m_steps.size();
        emit quitRequested();
        return;
    }
    finishStep();
}
