#pragma once

// What the upload hand-over changes in the host agent and its Jox client.
// The agent implements it and hands itself to its JoxUploadControl.
class JoxUploadAgent
{
public:
    virtual ~JoxUploadAgent() = default;

    // Marks the Jox host failed (JoxFailed := true).
    virtual void markJoxFailed() = 0;
    // The agent's wait after an upload failure: JoxState 7 and the 60 s Jox time-out.
    virtual void armJoxFailureWait() = 0;
    // JoxState := state.
    virtual void setJoxState(int state) = 0;
    // CanWork of the agent's Jox client (which stores the named value again).
    virtual void setJoxClientCanWork(bool canWork) = 0;
    // UploaderHalted := halted.
    virtual void setUploaderHalted(bool halted) = 0;
};
