#pragma once

#include "link_control/CorvaneCtl.h"

#include <QStringList>

#include <functional>
#include <memory>

// What a fake Corvane link does, shared by every link the client makes from
// it, so a test can see across the client's closing and reopening.
struct FakeCorvaneScript
{
    QList<qint32> openResults;       // taken one per Open(); 0 once used up
    QList<qint32> sendResults;       // taken one per SendMessage(); 0 once used up
    // The reply to a sent request text; empty by default.
    std::function<QString(const QString &request)> reply;
    // Runs inside SendMessage, e.g. to move the fake clock.
    std::function<void()> duringSend;
    // While set, every send fails as with a host that does not answer.
    bool hostDown = false;
    // What ErrorDesc tells, as the link tells why a transfer failed.
    QString errorDesc;

    int opens = 0;
    int closes = 0;
    QStringList sentUrls;            // the object URL of every send
};

class FakeCorvane : public CorvaneCtl
{
public:
    explicit FakeCorvane(FakeCorvaneScript *script) : m_script(script) { }

    qint32 CommStatus() const override { return 0; }
    void setCommStatus(qint32) override { }
    QString HostName() const override { return m_host; }
    void setHostName(const QString &value) override { m_host = value; }
    qint32 PortNo() const override { return m_port; }
    void setPortNo(qint32 value) override { m_port = value; }
    qint32 CertWarnInterval() const override { return 0; }
    void setCertWarnInterval(qint32) override { }
    QString ObjectURL() const override { return m_url; }
    void setObjectURL(const QString &value) override { m_url = value; }
    QString ErrorDesc() const override { return m_script->errorDesc; }
    void setErrorDesc(const QString &) override { }
    QString Method() const override { return m_method; }
    void setMethod(const QString &value) override { m_method = value; }
    QString Username() const override { return QString(); }
    void setUsername(const QString &) override { }
    QString Password() const override { return QString(); }
    void setPassword(const QString &) override { }
    QString DeviceID() const override { return QString(); }
    void setDeviceID(const QString &) override { }
    QString Filename() const override { return QString(); }
    void setFilename(const QString &) override { }
    qint32 SendTimeout() override { return 0; }
    void setSendTimeout(qint32) override { }
    qint32 ReceiveTimeout() override { return 0; }
    void setReceiveTimeout(qint32) override { }
    qint32 ConnectRetry() override { return 0; }
    void setConnectRetry(qint32) override { }
    qint32 ConnectTimeout() override { return 0; }
    void setConnectTimeout(qint32) override { }

    qint32 Open() override
    {
        ++m_script->opens;
        return m_script->openResults.isEmpty() ? 0 : m_script->openResults.takeFirst();
    }
    qint32 SelectCert() override { return 0; }
    qint32 Reconnect() override { return 0; }
    bool CertWarning() override { return false; }
    qint32 DeleteCert() override { return 0; }
    void Close() override { ++m_script->closes; }
    QVariant invoke(int, const QVariantList & = {}) override { return {}; }
    bool putProperty(int, const QVariant &) override { return false; }
    int dispIdOfName(const QString &) const override { return -1; }

    QString RecData() const override { return m_reply; }
    qint32 SendMessage(const QString &, qint32) override
    {
        m_script->sentUrls << m_url;
        if (m_script->duringSend)
            m_script->duringSend();
        qint32 result = m_script->sendResults.isEmpty() ? 0 : m_script->sendResults.takeFirst();
        if (m_script->hostDown)
            result = 7;
        const QString request = m_url.mid(m_url.indexOf(QLatin1Char('?')) + 1);
        m_reply = result == 0 && m_script->reply ? m_script->reply(request) : QString();
        return result;
    }

    // A link factory for the client.
    static std::function<std::unique_ptr<CorvaneCtl>()> factory(FakeCorvaneScript *script)
    {
        return [script] { return std::unique_ptr<CorvaneCtl>(new FakeCorvane(script)); };
    }

private:
    FakeCorvaneScript *m_script;
    QString m_host;
    QString m_method;
    QString m_url;
    qint32 m_port = 0;
    QString m_reply;
};
