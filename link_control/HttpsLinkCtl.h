/*
 * Declares one HTTPS link control that is compiled against either of two base interfaces, chosen
 * by a build macro. Callers set the host, port, object URL, credentials and file name as plain
 * stored properties, and the link operations take no such arguments, apart from the text and
 * length of SendMessage. Outcomes come back as a qint32 or bool, while CommStatus and ErrorDesc
 * hold state that can be read afterwards. The same members can also be reached by number:
 * dispIdOfName turns a name into an id, which invoke or putProperty then acts on.
 */
#pragma once

// One source, two libraries: the build defines ZARN_LINK_CORVANE for the Tesk
// link or ZARN_LINK_DUSKEL for the Jox link.
#ifdef ZARN_LINK_CORVANE
#include "link_control/CorvaneCtl.h"
using LinkCtlInterface = CorvaneCtl;
#else
#include "link_control/DuskelCtl.h"
using LinkCtlInterface = DuskelCtl;
#endif

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <cstdio>

struct LinkState;

// The HTTPS link over libcurl. The certificates come from the certificate
// store (CertStore); the server certificate and host name are always checked
// against its CA bundle and the machine certificate is sent when present.
class HttpsLinkCtl final : public LinkCtlInterface
{
public:
    HttpsLinkCtl();
    ~HttpsLinkCtl() override = default;

    // These setters only store the value: no range check and no effect on an open link at this
    // point. CommStatus is writable too, so assigning it changes the reported state without
    // opening or closing anything.
    qint32 CommStatus() const override { return m_commStatus; }
    void setCommStatus(qint32 value) override { m_commStatus = value; }
    QString HostName() const override { return m_hostName; }
    void setHostName(const QString &value) override { m_hostName = value; }
    qint32 PortNo() const override { return m_portNo; }
    void setPortNo(qint32 value) override { m_portNo = value; }
    qint32 CertWarnInterval() const override { return m_certWarnInterval; }
    void setCertWarnInterval(qint32 value) override { m_certWarnInterval = value; }
    QString ObjectURL() const override { return m_objectUrl; }
    void setObjectURL(const QString &value) override { m_objectUrl = value; }
    QString ErrorDesc() const override { return m_errorDesc; }
    void setErrorDesc(const QString &value) override { m_errorDesc = value; }
    QString Method() const override { return m_method; }
    void setMethod(const QString &value) override { m_method = value; }
    QString Username() const override { return m_username; }
    void setUsername(const QString &value) override { m_username = value; }
    QString Password() const override { return m_password; }
    void setPassword(const QString &value) override { m_password = value; }
    QString DeviceID() const override { return m_deviceId; }
    void setDeviceID(const QString &value) override { m_deviceId = value; }
    QString Filename() const override { return m_filename; }
    void setFilename(const QString &value) override { m_filename = value; }

    // Unlike the properties above, these four have no field in this class. setTimeoutValue takes
    // the storage by reference, so one routine can serve several settings.
    qint32 SendTimeout() override;
    void setSendTimeout(qint32 value) override;
    qint32 ReceiveTimeout() override;
    void setReceiveTimeout(qint32 value) override;
    qint32 ConnectRetry() override;
    void setConnectRetry(qint32 value) override;
    qint32 ConnectTimeout() override;
    void setConnectTimeout(qint32 value) override;

    qint32 Open() override;
    qint32 SelectCert() override;
    qint32 Reconnect() override;
    bool CertWarning() override;
    qint32 DeleteCert() override;
    void Close() override;

#ifdef ZARN_LINK_CORVANE
    // Each build declares just the operations of its own base interface; override makes the
    // compiler reject a signature that differs from it.
    QString RecData() const override;
    qint32 SendMessage(const QString &text, qint32 length) override;
#else
    QString UploadAck() const override;
    qint32 DownloadFile() override;
    qint32 UploadFile() override;
#endif

    // The default for args lets property reads and calls without arguments pass the id alone.
    // Defaults bind to the static type, so a call through the base pointer uses the default
    // declared there.
    QVariant invoke(int dispId, const QVariantList &args = {}) override;
    bool putProperty(int dispId, const QVariant &value) override;
    int dispIdOfName(const QString &name) const override;

private:
    enum class Separator { None, ColonBlank };

    bool prepareRequest();
    bool openRequest();
    void closeRequest();
    void applyTimeouts();
    void setRequestBody(qint64 size, const char *bytes, bool fromReader);
    qint32 readReplyStatus(CURLcode transferResult, long status, Separator separator);
    qint32 setTimeoutValue(qint32 &stored, qint32 value);
    void failLink(qint32 commStatus, const QString &text);

    qint32 m_commStatus = LinkClosed;
    QString m_hostName;
    // 443 is the standard HTTPS port, used unless the caller sets another.
    qint32 m_portNo = 443;
    qint32 m_certWarnInterval = 30;
    QString m_objectUrl;
    QString m_errorDesc;
    QString m_method;
    QString m_username;
    QString m_password;
    QString m_deviceId;
    QString m_filename;
    QByteArray m_requestBody; // kept alive while curl sends it
};
