/*
 * Offers the scripted customer, the scripted supervisor and the power cut through the
 * ScriptedPeople interface, and exports a C-named factory for it.
 */
#include "kiosk/controller/ScriptedPeople.h"
#include "sim/scripted/PowerCut.h"
#include "sim/customer/ScriptedCustomer.h"
#include "sim/supervisor/ScriptedSupervisor.h"

namespace {

class ScriptedPeoplePlugin final : public ScriptedPeople
{
public:
    CustomerMovie *customerFromEnvironment(CustomerMovie *shown, QString *error) override
    {
        ScriptedCustomer *customer = ScriptedCustomer::fromEnvironment(error);
        if (!customer) {
            // The movie passed in is consumed even when no customer results, so the caller must
            // not use it after a null return.
            delete shown;
            return nullptr;
        }
        customer->setShownMovie(shown);
        return customer;
    }

    void powerCutFromEnvironment() override { PowerCut::armFromEnvironment(); }

    QObject *supervisorFromEnvironment(QObject *parent, QString *error) override
    {
        ScriptedSupervisor *supervisor = ScriptedSupervisor::fromEnvironment(error);
        if (supervisor)
            supervisor->setParent(parent);
        return supervisor;
    }
};

} // namespace

// The factory the class registry resolves for class id
// {F6C59AB5-F541-413C-82E5-211DE4A586FB}.
extern "C" __attribute__((visibility("default"))) void *ZarnScripted_CreateScriptedPeople()
{
    // Converted to the interface before it becomes void*, so the receiver must cast back to
    // ScriptedPeople.
    return static_cast<ScriptedPeople *>(new ScriptedPeoplePlugin);
}
