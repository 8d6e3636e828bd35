#pragma once

#include "sim/cardreader/CardReaderSim.h"

#include <QList>
#include <QString>

// A card reader scenario: one step per line, run in order; "#" starts a
// comment. Steps:
//   tracks <track1>~<track2>~<track3>   the card for the steps that follow
//   power-on none|gate|inside           the reader restarts, a card where said
//   insert                              the customer inserts the card
//   insert-at-gate                      the card is pushed only to the gate
//   take                                the customer takes the card at the gate
//   leave                               the card is left where it is
//   wait <ms>                           pause
//   wait-for <command> [<ms>]           until the kiosk sends the command
//   wait-for-file <path>                until the file exists (the customer
//                                       standing at the slot); it is removed
//   fault <kind> [<command>] [<times>]  kind: no-ack nak ack-no-reply stall bad-crc negative
//   jam <command> [<times>]             the card sticks on that command
//   clear-faults
//   repeat                              start again from the first step
//   quit                                end the program
// Commands: init status enable disable eject capture retrieve leds-off green
// red read any. Times default to 1; -1 means for good.
struct CardReaderScenarioStep
{
    enum Kind { Tracks, PowerOn, Insert, InsertAtGate, Take, Leave, Wait, WaitFor, WaitForFile, AddFault,
                ClearFaults, Repeat, Quit };

    Kind kind = Leave;
    CardReaderSim::Tracks tracks;
    CardReaderSim::Position position = CardReaderSim::NoCard;
    CardReaderSim::Fault fault = CardReaderSim::Fault::NoAck;
    CardReaderSim::Command command = CardReaderSim::Command::Any;
    int times = 1;
    int ms = 0; // wait; for wait-for the limit, 0 without one
    QString path; // wait-for-file
    int line = 0;
};

class CardReaderScenario
{
public:
    // False with a message naming the line when the text is not a scenario.
    static bool parse(const QString &text, QList<CardReaderScenarioStep> *steps, QString *error);
    static bool load(const QString &fileName, QList<CardReaderScenarioStep> *steps, QString *error);
};
