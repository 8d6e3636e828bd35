#pragma once

// What the customer engine needs of the program around it: the operator's
// choices made before a start, the busy pointer, the supervisor's menu and
// the end of the program. The main window is the kiosk's host; the engine's
// tests put a recording one in its place.
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    // The operator's choice to start with the card host on line.
    virtual bool hostOnlineChosen() const = 0;
    // The operator's choice to show the customer's screen at a start.
    virtual bool customerScreenChosen() const = 0;
    // The operator's window steps back before the customer's screen shows.
    virtual void stepBackForCustomerScreen() = 0;
    // The busy pointer, on from a start until the bring-up ends.
    virtual void setBusy(bool on) = 0;
    // A supervisor card opened the supervisor's menu.
    virtual void showSupervisorMenu() = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
};
