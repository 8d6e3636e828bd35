#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The members that the Tesk link (Corvane) and the Jox link (Duskel) share.
// The programs create a link by class id (ClassRegistry) and may call it
// either through these typed members or late-bound by dispatch id; the
// dispatch ids are the binding contract, so each build's full table is the
// DispId enum of CorvaneCtl.h and DuskelCtl.h.
//
// Every method reports through its result: 0 for success, otherwise the HTTP
// status (a status other than 200) or the error code of the failing step
// (a libcurl code for the transfer, an errno value for file access).
// CommStatus and ErrorDesc tell the link state and the last message; after a
// transfer that failed before the host answered (a refused certificate, a
// TLS version below 1.2, a host that cannot be reached) ErrorDesc holds
// libcurl's words for it.
class LinkControl
{
public:
    // Values of CommStatus.
    enum CommState : qint32 {
        LinkOpening = 0,
        LinkRequestFailed = 3,
        LinkOpenFailed = 4,
        LinkClosed = 6,
        LinkReady = 7,
    };

    virtual ~LinkControl() = default;

    virtual qint32 CommStatus() const = 0;
    virtual void setCommStatus(qint32 value) = 0;
    virtual QString HostName() const = 0;
    virtual void setHostName(const QString &value) = 0;
    virtual qint32 PortNo() const = 0;
    virtual void setPortNo(qint32 value) = 0;
    virtual qint32 CertWarnInterval() const = 0;
    virtual void setCertWarnInterval(qint32 value) = 0;
    virtual QString ObjectURL() const = 0;
    virtual void setObjectURL(const QString &value) = 0;
    virtual QString ErrorDesc() const = 0;
    virtual void setErrorDesc(const QString &value) = 0;
    virtual QString Method() const = 0;
    virtual void setMethod(const QString &value) = 0;
    virtual QString Username() const = 0;
    virtual void setUsername(const QString &value) = 0;
    virtual QString Password() const = 0;
    virtual void setPassword(const QString &value) = 0;
    virtual QString DeviceID() const = 0;
    virtual void setDeviceID(const QString &value) = 0;
    virtual QString Filename() const = 0;
    virtual void setFilename(const QString &value) = 0;

    // Time-outs in milliseconds; 0 stands for the link's own finite default.
    virtual qint32 SendTimeout() = 0;
    virtual void setSendTimeout(qint32 value) = 0;
    virtual qint32 ReceiveTimeout() = 0;
    virtual void setReceiveTimeout(qint32 value) = 0;
    virtual qint32 ConnectRetry() = 0;
    virtual void setConnectRetry(qint32 value) = 0;
    virtual qint32 ConnectTimeout() = 0;
    virtual void setConnectTimeout(qint32 value) = 0;

    virtual qint32 Open() = 0;
    virtual qint32 SelectCert() = 0;
    virtual qint32 Reconnect() = 0;
    virtual bool CertWarning() = 0;
    virtual qint32 DeleteCert() = 0;
    virtual void Close() = 0;

    // Late binding. Reading a property or calling a method by dispatch id
    // returns its value (an invalid QVariant for an unknown id or a method
    // that returns nothing); writing a property returns false for an unknown
    // id or a method.
    virtual QVariant invoke(int dispId, const QVariantList &args = {}) = 0;
    virtual bool putProperty(int dispId, const QVariant &value) = 0;
    // The dispatch id of a member name (case-insensitive), -1 when unknown.
    virtual int dispIdOfName(const QString &name) const = 0;
};
