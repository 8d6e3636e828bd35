#pragma once

#include <QString>

class JoxUploadAgent;

// The agent's side of the uploader program: starting it, asking it to stop,
// counting deposits while uploads fail, and the end-of-day clean-up of the
// Ready folder and the queue. The host agent owns one and implements
// JoxUploadAgent for it.
class JoxUploadControl
{
public:
    // The stored upload limits (named values read by the agent's init).
    struct Limits
    {
        int wait4Send = 5; // JOX_WAIT4SEND, in 60-second periods
        int uploadFailLimit = 7; // JOX_UPLFAIL_LMT
        int uploadFailChequeLimit = 59; // JOX_UPFAIL_CLMT
    };

    // Deposits or cheques that mark Jox failed while uploads fail.
    static constexpr int FailedChequeThreshold = 30;
    static constexpr int FailedDepositThreshold = 2;

    explicit JoxUploadControl(JoxUploadAgent *agent = nullptr);

    void setAgent(JoxUploadAgent *agent) { m_agent = agent; }
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Upload trouble since the last good upload, and its counters.
    bool UploadsFailing = false;
    int FailedCheques = 0;
    int FailedDeposits = 0;

    // Queues the control row: cmd followed by JOX_WAIT4SEND as two digits ("HTUP05").
    bool JoxShutdown(const QString &cmd);
    // Lets the uploader work, removes an old stop request and starts the uploader.
    bool JoxStartup();
    // Counts a closed transaction while uploads fail.
    void TotalChequeProcess(int noOfCheque);
    // Clears the failure counters, moves finished batch files from the Ready
    // folder to the Done folder and empties the queue of finished work.
    void ResetChequeProcess();
    // Compares two counts with the stored limits.
    void JoxUploadAlive(int first, int second, bool &alive);

    // The uploader program: "zarnUpload" beside the kiosk program unless set.
    static QString uploaderProgram();
    static void setUploaderProgram(const QString &path);
    // The argument the uploader starts its work with.
    static inline const QString UploaderRunArgument = QStringLiteral("/run");

private:
    void moveReadyFile(const QString &name);
    void keepAcknowledgedZip(const QString &name);

    JoxUploadAgent *m_agent = nullptr;
    Limits m_limits;
};
