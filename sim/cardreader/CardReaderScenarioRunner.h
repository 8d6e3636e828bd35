#pragma once

#include "sim/cardreader/CardReaderScenario.h"

#include <QObject>
#include <QTimer>

// Plays a scenario against a simulated reader on the event loop. "insert"
// waits until the slot is open, "take" until the card is at the gate.
class CardReaderScenarioRunner : public QObject
{
    Q_OBJECT

public:
    CardReaderScenarioRunner(CardReaderSim &reader, QList<CardReaderScenarioStep> steps, QObject *parent = nullptr);

    void start();
    bool finished() const { return m_next >= m_steps.size() && !m_busy; }

signals:
    void progress(const QString &text);
    void done();
    void quitRequested();

private:
    void runNext();
    void finishStep();
    void retryLater(int ms);
    void onCommand(CardReaderSim::Command command);

    CardReaderSim &m_reader;
    QList<CardReaderScenarioStep> m_steps;
    CardReaderSim::Tracks m_tracks;
    qsizetype m_next = 0;
    bool m_busy = false;
    bool m_waitingForCommand = false;
    QTimer m_timer;
};
