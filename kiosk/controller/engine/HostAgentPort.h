#pragma once

#include <QString>

class HostAgentEvents;
class QDate;
struct Deposit;

// The host agent as the engine drives it: the card host's requests, the
// image host's files and link test, the uploader, and the hosts' health. The
// engine hears it from its making on.
class HostAgentPort
{
public:
    virtual ~HostAgentPort() = default;

    virtual void listen(HostAgentEvents *events) = 0;

    virtual void init() = 0;
    virtual void DeviceClose() = 0;
    virtual bool TeskisOK() const = 0;
    virtual bool JoxisOK() const = 0;
    virtual bool IsAgentOK() const = 0;

    // Card host requests; a deposit's are built from the deposit given.
    virtual void sendOEX(const QString &excd) = 0;
    virtual void sendRAD() = 0;
    virtual void sendCLT() = 0;
    virtual void KeepsendCLT() = 0;
    virtual void sendCQDC(const Deposit &deposit, const QString &trxType, const QString &trxCorrCd) = 0;
    virtual void ResendCQC() = 0;

    // Image host requests and the uploader.
    virtual void GetConfigFile(const QDate &cleardate) = 0;
    virtual void CheckJoxAvail() = 0;
    virtual void JoxStartup() = 0;
    virtual void Halt() = 0;
    virtual void TotalChequeProcess(int noOfCheque) = 0;
};
