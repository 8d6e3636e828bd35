#pragma once

#include <QString>

class ScannerEvents;
class SystemTimerSeconds;

// The cheque scanner as the engine drives it: its bring-up and stop, the
// gate, the sorting and parking of each cheque, the endorsement, the image
// folder and names, and the scanner's own fault flags. The engine hears the
// scanner's reports only between listen(events) and listen(nullptr), while
// it has the scanner up.
class ChequeScanner
{
public:
    virtual ~ChequeScanner() = default;

    virtual void listen(ScannerEvents *events) = 0;

    // Opens the link and brings the scanner up; false when it did not come up.
    virtual bool init(bool useRS232) = 0;
    virtual void DeviceClose() = 0;
    // Width in dots of the receipt's dithered cheque pictures.
    virtual void setDitherWidth(int dots) = 0;
    virtual void SetTimeouts(const SystemTimerSeconds &timers) = 0;
    virtual void Stamp() = 0;
    virtual void QueryStatus() = 0;
    virtual void PocketQuery() = 0;

    // The feeder's gate and the documents in the paper path.
    virtual void OpenGate(int DocToPeel) = 0;
    virtual void CloseGate() = 0;
    virtual void ResetCount() = 0;
    virtual void Flush() = 0;
    virtual void Park() = 0;
    virtual void Sort(int bin) = 0;
    virtual void SortRejectedCodeline() = 0;
    virtual void TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3,
                            const QString &ptext4, const QString &ptext5) = 0;

    // The day's image folder (below the cheque image folder) the scanner
    // stores into, the extension of its images, the document whose images
    // came last, and the extra work on a cheque's image files.
    virtual void useImageFolder(const QString &dayFolder) = 0;
    virtual QString ImagesPath() const = 0;
    virtual QString Ext() const = 0;
    virtual qint32 ImgTag() = 0;
    virtual void ExtraImgProcessing(const QString &jFname, const QString &jRname) = 0;

    // The scanner's fault flags: the 24 V supply missing, the feeder engaged,
    // the stamp drum failed after its warnings.
    virtual bool bZarn_Miss24V() const = 0;
    virtual void setBZarn_Miss24V(bool value) = 0;
    virtual bool bZarn_FeederEng() const = 0;
    virtual void setBZarn_FeederEng(bool value) = 0;
    virtual bool bZarn_DrumFail() const = 0;
    virtual void setBZarn_DrumFail(bool value) = 0;
    virtual int iZarn_DrumWarnPts() const = 0;
    virtual void setIZarn_DrumWarnPts(int value) = 0;
};
