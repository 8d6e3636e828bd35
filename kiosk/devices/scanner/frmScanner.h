#pragma once

#include "kiosk/devices/scanner/ScannerLink.h"
#include "kiosk/devices/scanner/ScannerSettings.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

// The cheque scanner: commands, the scanner's messages turned into events,
// the names of the cheque images, and the settings that its setup dialog
// (frmScannerDialog) edits.
class SystemTimerSeconds;

class frmScanner : public QObject
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("frmDAV");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");
    // Where the link is made: "Link" = "Socket" or "Serial", "Socket address"
    // = host:port, "Serial device" = device file of the chosen port.
    static inline const QString LinkSection = QStringLiteral("Link Settings");
    static inline const QString DefaultSocketAddress = QStringLiteral("127.0.0.1:23");

    explicit frmScanner(QObject *parent = nullptr);
    ~frmScanner() override;

    // The one program-wide scanner.
    static frmScanner &instance();

    ScannerLink &DAVImg() { return m_link; }

    // Public members, readable and writable by every holder.
    QString FrontName;
    QString RearName;
    QString Ext;
    QString ImagesPath;
    QString PreviewPath;
    int WhichSource = 0;
    QString StatusStr1;
    int iZarn_DrumWarnPts = 0;
    bool bZarn_DrumFail = false;
    bool bZarn_FeederEng = false;
    bool bZarn_Miss24V = false;

    // The controller's image watchdog (its IsImageNotArrive), read at the end
    // of a batch; the controller sets it when it takes the scanner.
    std::function<bool()> IsImageNotArrive;
    // The transaction whose documents the scanner names: its number and its
    // machine, asked of the controller when a document is named.
    struct ImageNaming
    {
        int transNo = 0;
        QString machineId;
    };
    std::function<ImageNaming()> imageNaming;
    // Width in dots of the dithered front pictures, the receipt printer's;
    // it takes effect when the image settings are applied.
    void setDitherWidth(int dots) { m_ditherWidth = dots; }
    int ditherWidth() const { return m_ditherWidth; }

    bool init(bool useRS232 = true);
    void SetTimeouts(const SystemTimerSeconds &timers);
    void QueryStatus();
    void ResetSyntax();
    void OpenGate(int DocToPeel);
    void CloseGate();
    void ResetCount();
    void Flush();
    void Park();
    void Stamp();
    void SortRejectedCodeline();
    void Sort(int bin);
    void TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3, const QString &ptext4,
                    const QString &ptext5);
    void ResetPrint();
    void ResetSocket();
    void PocketQuery();
    bool Reconnect();
    bool DeviceClose();
    // Names the next deposit document; false when the transaction already
    // has 99 documents (the names would repeat the first one's).
    bool UpdateFileNames();
    void SetImagePath();
    void SetImagePathDiag();
    void DecodingMessages(const QString &strMessage);
    void ExtraImgProcessing(const QString &jFname, const QString &jRname);
    qint32 ImgTag();
    QString Version();

    // Settings: the dialog's controls.
    const ScannerSettings &settings() const { return m_settings; }
    void setSettings(const ScannerSettings &settings) { m_settings = settings; }
    // True when the stored settings could not be read.
    bool LoadScannerSettings(const QString &section);
    void SaveScannerSettings(const QString &section);
    // Loads the stored settings, falling back to the defaults with a message.
    void loadSettingsOrDefaults();
    void ApplyImageSettings();

    bool linkOpen() const { return blnLinkOpen; }
    int imageSequence() const { return intImageSeq; }
    bool recoveryRequested() const { return blnRecoveryRequested; }

    // A document's base image name: date, transaction, machine, side, number.
    static QString imageBaseName(const QDate &date, const QString &transNo, const QString &machineId, QChar side,
                                 int sequence);
    // A message field read as a number rounded to 16 bits; throws when it
    // does not fit.
    static int messageNumber(const QString &text);
    static quint32 statusWord(const QString &message);

signals:
    void INCOMINGDOC(int id);
    void EJUPPER0(int id);
    void EJUPPER(int id);
    void EJLOWER(int id);
    void UPPERFREED(int id);
    void LOWERFREED(int id);
    void CAPTUREINTRPT(int id);
    void HALLEJFAIL(int id);
    void STORECAPTURE(int id);
    void EJSHORT(int id);
    void EJLONG(int id);
    void EJGENERIC(int id);
    void EJMISALIGNED(int id);
    void EJDOUBLE(int id);
    void USERMUSTRETRY(int id);
    void USERTOUTINSERT(int id);
    void USERTOUTDRAWU(int id);
    void USERTOUTDRAWL(int id);
    void EJLOWERFAIL(int id);
    void AUTOFLUSH(int id);
    void ESCROWREADY(int id);
    void ESCROWFAIL(int id);
    void CAPTUREFAIL(int id);
    void ALERTREMOVEBULK(int id);
    void BADBULKALIGN(int id);
    void ALERTPLACEBULK(int id);
    void BULKINPLACE(int id);
    void UNEXPECTEDDOCEJECT(int id);
    void STAPLE(int id);
    void FORCEDDEST(int id);
    void DOCFEEDRETRYEX(int id);
    void BINSTATCHG(int id);
    void EJFOLDED(int id);
    void DOCABORTED(int id);
    void MANCHQNOTALG(int id);
    void TRANSTIMEOUT(int id);
    void LONGDOCTOLOWER(int id);
    void FSHTOBOX(int id);
    void FSHTOEND(int id);
    void DEBUGEVT(const QString &msg);
    void DSPRST(int id);
    void DSPFEJU(int id);
    void DSPFEJL(int id);
    void STAMPWARN(int id);
    void MACHOK(int id);
    void OVERFLUSH(int id);
    void PRINTERWARN(int id);
    void PRINTERFAIL(int id);
    void DOCDONE(int id);
    void POCKETSTATUS(const QString &msg);
    void Jam();
    void Failure(const QString &msg);
    void JammedFailure(const QString &msg);
    void EndOfProcessing();
    void EndOfImageNotArrive();
    void CodelineReady(const QString &strCodeLine);
    void OnBoardImageReady(const QString &RootName, bool ScanOk);
    void ImageReady(const QString &ImgF, const QString &ImgR);
    void ScanFailed();
    // A dithered front picture of a cheque, for the receipt.
    void FrontDithered(const QString &file);

private:
    void ComMessageAvailable();
    void DocumentStored(qint32 code, const QString &name);
    void FrontDitherReady(const QString &file);
    void ConnectionReset(qint32 code);
    void BackTraceStored(qint32 failed, const QString &file);

    void decodeNotice(const QString &message);
    void decodeStatus(const QString &message);
    void ImagesStored();
    void SetDiagFileNames();
    void logControlErrors();
    // Whether the four image files stored under the root name are whole
    // images; each one that is not is logged.
    bool storedImagesWhole(const QString &rootName) const;
    void requestBackTrace();
    void configureLink();

    ScannerLink m_link;
    ScannerSettings m_settings;

    bool blnLinkOpen = false;
    int m_ditherWidth = 600;
    int intImageSeq = 0;
    QString strLastTransNo;
    bool blnRecoveryRequested = false;
    // A message run is under way; a nested announcement leaves the rest to it
    // so the holders see the messages in the scanner's order.
    bool m_decoding = false;
};
