/*
 * Hands the shared host runner a factory that builds a JoxSim from scenario JSON.
 */
#include "sim/hosts/HostSimProgram.h"
#include "sim/hosts/JoxSim.h"

int main(int argc, char **argv)
{
    return runHostSimProgram(argc, argv, "jox-sim", "jox", 8444, [](const QJsonObject &scenario) {
        return std::make_unique<JoxSim>(JoxScenario::fromJson(scenario));
    });
}
