/*
 * Answers the DuskelCtl interface without a network, so that code downloading through it reads
 * bytes chosen by its creator. A caller sets Filename first, and DownloadFile then writes those
 * bytes to that path; ObjectURL is remembered but does not affect the result. The other setters
 * drop their value, and their getters give zero or an empty string.
 */
#pragma once

#include "link_control/DuskelCtl.h"

#include <QByteArray>
#include <QFile>

// A Jox link whose every download writes the same bytes into its Filename.
class FakeDuskel : public DuskelCtl
{
public:
    // Keeps the pointer, not a copy: the array must be non-null and outlive this object, and
    // changing it between downloads changes what the next one writes.
    explicit FakeDuskel(const QByteArray *download) : m_download(download) { }

    qint32 CommStatus() const override { return 0; }
    void setCommStatus(qint32) override { }
    QString HostName() const override { return QString(); }
    void setHostName(const QString &) override { }
    qint32 PortNo() const override { return 0; }
    void setPortNo(qint32) override { }
    qint32 CertWarnInterval() const override { return 0; }
    void setCertWarnInterval(qint32) override { }
    QString ObjectURL() const override { return m_url; }
    void setObjectURL(const QString &value) override { m_url = value; }
    QString ErrorDesc() const override { return QString(); }
    void setErrorDesc(const QString &) override { }
    QString Method() const override { return QString(); }
    void setMethod(const QString &) override { }
    QString Username() const override { return QString(); }
    void setUsername(const QString &) override { }
    QString Password() const override { return QString(); }
    void setPassword(const QString &) override { }
    QString DeviceID() const override { return QString(); }
    void setDeviceID(const QString &) override { }
    QString Filename() const override { return m_fileName; }
    void setFilename(const QString &value) override { m_fileName = value; }
    qint32 SendTimeout() override { return 0; }
    void setSendTimeout(qint32) override { }
    qint32 ReceiveTimeout() override { return 0; }
    void setReceiveTimeout(qint32) override { }
    qint32 ConnectRetry() override { return 0; }
    void setConnectRetry(qint32) override { }
    qint32 ConnectTimeout() override { return 0; }
    void setConnectTimeout(qint32) override { }
    qint32 Open() override { return 0; }
    qint32 SelectCert() override { return 0; }
    qint32 Reconnect() override { return 0; }
    bool CertWarning() override { return false; }
    qint32 DeleteCert() override { return 0; }
    void Close() override { }
    // Calls by id do nothing: the result is an invalid QVariant, and no name resolves to an id.
    QVariant invoke(int, const QVariantList & = {}) override { return {}; }
    bool putProperty(int, const QVariant &) override { return false; }
    int dispIdOfName(const QString &) const override { return -1; }

    QString UploadAck() const override { return QString(); }
    qint32 DownloadFile() override
    {
        // Truncate matters when a path is reused: 10 bytes written over an earlier 50 leave a file
        // of 10, without the old tail.
        QFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        // The local QFile closes on return, which flushes the bytes before the caller opens the
        // file.
        file.write(*m_download);
        return 0;
    }
    // Gives the same 1 as a download whose file cannot be opened.
    qint32 UploadFile() override { return 1; }

private:
    const QByteArray *m_download;
    QString m_url;
    QString m_fileName;
};
