#pragma once

#include <QString>

class CustomerMovie;
class QObject;

// The people the demo and the end-to-end tests put in front of the kiosk: a
// scripted customer at the customer screen (ZARN_CUSTOMER_SCENARIO) and a
// scripted supervisor at the supervisor windows (ZARN_SUPERVISOR_SCENARIO).
// They live in a plug-in created by class id
// {F6C59AB5-F541-413C-82E5-211DE4A586FB} (libzarnscripted.so, factory
// ZarnScripted_CreateScriptedPeople), so the kiosk program links none of
// their code; the plug-in takes the classes it builds on (CustomerMovie) from
// the program that loads it.
class ScriptedPeople
{
public:
    static constexpr const char *ClassId = "{F6C59AB5-F541-413C-82E5-211DE4A586FB}";

    virtual ~ScriptedPeople() = default;

    // The customer of ZARN_CUSTOMER_SCENARIO (the answer delay in
    // ZARN_CUSTOMER_DELAY_MS), telling on standard error what it sees and
    // does. shown is the movie on show behind it (taken over; may be nullptr).
    // nullptr without a scenario; nullptr and a reason when the file is no
    // scenario.
    virtual CustomerMovie *customerFromEnvironment(CustomerMovie *shown, QString *error) = 0;

    // The supervisor of ZARN_SUPERVISOR_SCENARIO, owned by parent; likewise.
    virtual QObject *supervisorFromEnvironment(QObject *parent, QString *error) = 0;

    // The power cut the end-to-end tests may ask for at one of the kiosk's
    // places (platform/KillPoint.h); nothing when they ask for none.
    virtual void powerCutFromEnvironment() = 0;
};
