/*
 * Hands the shared host runner a factory that builds a TeskSim from scenario JSON.
 */
#include "sim/hosts/HostSimProgram.h"
#include "sim/hosts/TeskSim.h"

int main(int argc, char **argv)
{
    return runHostSimProgram(argc, argv, "tesk-sim", "tesk", 8443, [](const QJsonObject &scenario) {
        return std::make_unique<TeskSim>(TeskScenario::fromJson(scenario));
    });
}
