/*
 * Declares the link between the engine's scanner port and the scanner object. It holds a reference
 * to the scanner and the list of live connections, and everything else is passed through.
 */
#pragma once

#include "kiosk/controller/engine/ChequeScanner.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

// A forward declaration is enough for the reference member, so users of this header do not pull in
// the scanner's own header.
class frmScanner;

// The kiosk's cheque scanner as the engine's port: the engine's calls go to
// the scanner object, and its signals come to the engine's scanner events
// while the engine listens.
class ScannerAdapter : public QObject, public ChequeScanner
{
    Q_OBJECT

public:
    explicit ScannerAdapter(frmScanner &scanner, QObject *parent = nullptr);
    ~ScannerAdapter() override;

    void listen(ScannerEvents *events) override;
    bool init(bool useRS232) override;
    void DeviceClose() override;
    void setDitherWidth(int dots) override;
    void SetTimeouts(const SystemTimerSeconds &timers) override;
    void Stamp() override;
    void QueryStatus() override;
    void PocketQuery() override;
    void OpenGate(int DocToPeel) override;
    void CloseGate() override;
    void ResetCount() override;
    void Flush() override;
    void Park() override;
    void Sort(int bin) override;
    void SortRejectedCodeline() override;
    void TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3, const QString &ptext4,
                    const QString &ptext5) override;
    void useImageFolder(const QString &dayFolder) override;
    QString ImagesPath() const override;
    QString Ext() const override;
    qint32 ImgTag() override;
    void ExtraImgProcessing(const QString &jFname, const QString &jRname) override;
    bool bZarn_Miss24V() const override;
    void setBZarn_Miss24V(bool value) override;
    bool bZarn_FeederEng() const override;
    void setBZarn_FeederEng(bool value) override;
    bool bZarn_DrumFail() const override;
    void setBZarn_DrumFail(bool value) override;
    int iZarn_DrumWarnPts() const override;
    void setIZarn_DrumWarnPts(int value) override;

private:
    // Not owned. It must outlive the adapter, whose destructor still clears the callbacks on it.
    frmScanner &m_scanner;
    // Holds each connection made by the last listen() and is empty while nobody listens. Any new
    // connection to the scanner must be added here, or listen(nullptr) will not end it.
    QList<QMetaObject::Connection> m_connections;
};
