#pragma once

#include "kiosk/controller/engine/HostAgentAdapter.h"

#include <memory>

// The host agent an engine under test talks to: the fixture's own agent, or
// the one a test case brings.
class EngineAgentPorts
{
public:
    explicit EngineAgentPorts(frmAgent &fixtureAgent)
        : m_fixtureAgent(fixtureAgent)
    {
    }

    // The port for a new engine. The case's earlier port goes, so the engine
    // built on it must be gone first.
    HostAgentPort &portFor(frmAgent *caseAgent)
    {
        m_caseAgent.reset();
        if (!caseAgent)
            return m_fixtureAgent;
        m_caseAgent = std::make_unique<HostAgentAdapter>(*caseAgent);
        return *m_caseAgent;
    }
    void release() { m_caseAgent.reset(); }

private:
    HostAgentAdapter m_fixtureAgent;
    std::unique_ptr<HostAgentAdapter> m_caseAgent;
};
