#pragma once

#include "kiosk/controller/engine/CardReaderEvents.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CustomerCommands.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/controller/engine/EnginePorts.h"
#include "kiosk/controller/engine/ReceiptPrinterEvents.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/controller/engine/ScannerEvents.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/host/batch/MultiTiff.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// The customer's screen without a window: it holds the movie (the scripted
// customer of a test), does to the movie what the kiosk's screen does, and
// records the rest.
class RecordingScreen : public CustomerScreen
{
public:
    // Takes the movie over; a fresh movie has no language until one is loaded.
    void setMovie(CustomerMovie *movie)
    {
        m_movie.reset(movie);
        language = 0;
    }
    CustomerMovie *movie() override { return m_movie.get(); }
    void init() override { ScnLangSwitch(1); }
    void showOnDisplay() override { shown = true; }
    void hideFromDisplay() override { shown = false; }
    void ClearScnVar() override { clearTypedFields(*m_movie); }
    void ShowImage(const QString &fname) override { images << fname; }
    void ScnLangSwitch(qint32 lang) override
    {
        if (lang == language)
            return;
        language = lang == 1 ? 1 : 2;
        m_movie->LoadMovie(gSettings.ScreenPath + movieFileName(language));
    }
    qint32 currentLanguage() const override { return language; }
    void setTypedNumber(const QString &number) override { typedNumber = number; }
    void setTypedAmount(const QString &amount) override { typedAmount = amount; }
    void setTypedRealAmount(const QString &amount) override { typedRealAmount = amount; }
    void SelAdScreen() override { adverts << QStringLiteral("SelAdScreen"); }
    bool advertisementsAvailable() const override { return advertsToPlay; }
    void showAdvertisements() override { adverts << QStringLiteral("show"); }
    void unloadAdvertisements() override { adverts << QStringLiteral("unload"); }

    bool shown = false;
    bool advertsToPlay = false;
    qint32 language = 0;
    QString typedNumber;
    QString typedAmount;
    QString typedRealAmount;
    // The names ShowImage was given, and what was asked of the advertisements.
    QStringList images;
    QStringList adverts;

private:
    std::unique_ptr<CustomerMovie> m_movie;
};

// The program around the engine without a window: the operator's choices as
// a test sets them, and what the engine asked of it.
class RecordingHost : public EngineHost
{
public:
    bool hostOnlineChosen() const override { return online; }
    bool customerScreenChosen() const override { return screenChosen; }
    void stepBackForCustomerScreen() override { calls << QStringLiteral("stepBackForCustomerScreen"); }
    void setBusy(bool on) override { busy = on; }
    void showSupervisorMenu() override { calls << QStringLiteral("showSupervisorMenu"); }
    void endProgram() override { calls << QStringLiteral("endProgram"); }

    bool online = true;
    bool screenChosen = true;
    bool busy = false;
    QStringList calls;
};

// The engine's commands as the customer's screen sends them, recorded: each
// call by its name and values.
class RecordingCommands : public CustomerCommands
{
public:
    CustomerState currentState() const override { return CustomerState(state); }
    void SendTimeout(CustomerState ST) override
    {
        calls << QStringLiteral("SendTimeout %1").arg(stateNumber(ST));
    }
    void SetTimeout(CustomerState ST, qint16 sec) override
    {
        calls << QStringLiteral("SetTimeout %1 %2").arg(stateNumber(ST)).arg(sec);
    }
    void ResetTimeout() override { calls << QStringLiteral("ResetTimeout"); }
    void CheckAccState(const QString &accNo, const QString &argsState) override
    {
        calls << QStringLiteral("CheckAccState ") + accNo + QLatin1Char(' ') + argsState;
    }
    void BeforeSelPaymentState() override { calls << QStringLiteral("BeforeSelPaymentState"); }
    void ReenteramtOptionState() override { calls << QStringLiteral("ReenteramtOptionState"); }
    void ContinueTransaction() override { calls << QStringLiteral("ContinueTransaction"); }
    void NextTransaction(bool passcutoff) override { calls << QStringLiteral("NextTransaction ") + yes(passcutoff); }
    void SafeOutOfOrder(bool goprint) override { calls << QStringLiteral("SafeOutOfOrder ") + yes(goprint); }
    void PrnCASwImage(bool withImage, int langScn) override
    {
        calls << QStringLiteral("PrnCASwImage ") + yes(withImage) + QLatin1Char(' ') + QString::number(langScn);
    }
    bool retryExceeded() const override { return retriesUsedUp; }
    void confirmAmount(const QString &typed) override { calls << QStringLiteral("confirmAmount ") + typed; }
    bool confirmReference(const QString &typed) override
    {
        calls << QStringLiteral("confirmReference ") + typed;
        return referenceAccepted;
    }
    void confirmReenteredAmount(const QString &typed) override
    {
        calls << QStringLiteral("confirmReenteredAmount ") + typed;
    }
    void confirmGoingOn(bool afterNextBusinessDateNotice) override
    {
        calls << QStringLiteral("confirmGoingOn ") + yes(afterNextBusinessDateNotice);
    }
    void selectAccount(const QString &which) override { calls << QStringLiteral("selectAccount ") + which; }
    void cancel(const QString &screenName) override { calls << QStringLiteral("cancel ") + screenName; }

    QStringList calls;
    qint32 state = 0;
    bool retriesUsedUp = false;
    bool referenceAccepted = true;

private:
    static QString yes(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
};

// The cheque scanner without a scanner: what the engine asks of it, each call
// with its values; what a test sets it to answer; and its reports raised
// through the engine's scanner events while the engine listens.
class FakeScanner : public ChequeScanner
{
public:
    // The engine's scanner events while it has the scanner up, else nullptr.
    ScannerEvents *events() const { return m_events; }

    void listen(ScannerEvents *events) override { m_events = events; }
    bool init(bool useRS232) override
    {
        calls << QStringLiteral("init ") + yes(useRS232);
        if (onInit)
            onInit();
        return comesUp;
    }
    void DeviceClose() override { calls << QStringLiteral("DeviceClose"); }
    void setDitherWidth(int dots) override { ditherWidth = dots; }
    void SetTimeouts(const SystemTimerSeconds &) override { calls << QStringLiteral("SetTimeouts"); }
    void Stamp() override { calls << QStringLiteral("Stamp"); }
    void QueryStatus() override
    {
        calls << QStringLiteral("QueryStatus");
        if (onQueryStatus)
            onQueryStatus();
    }
    void PocketQuery() override { calls << QStringLiteral("PocketQuery"); }
    void OpenGate(int DocToPeel) override { calls << QStringLiteral("OpenGate %1").arg(DocToPeel); }
    void CloseGate() override { calls << QStringLiteral("CloseGate"); }
    void ResetCount() override { calls << QStringLiteral("ResetCount"); }
    void Flush() override { calls << QStringLiteral("Flush"); }
    void Park() override { calls << QStringLiteral("Park"); }
    void Sort(int bin) override { calls << QStringLiteral("Sort %1").arg(bin); }
    void SortRejectedCodeline() override { calls << QStringLiteral("SortRejectedCodeline"); }
    void TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3, const QString &ptext4,
                    const QString &ptext5) override
    {
        endorsements << QStringList { ptext1, ptext2, ptext3, ptext4, ptext5 };
    }
    void useImageFolder(const QString &dayFolder) override
    {
        imagesPath = dayFolder;
        calls << QStringLiteral("useImageFolder ") + dayFolder;
    }
    QString ImagesPath() const override { return imagesPath; }
    QString Ext() const override { return extension; }
    qint32 ImgTag() override { return imageTag; }
    void ExtraImgProcessing(const QString &jFname, const QString &jRname) override
    {
        calls << QStringLiteral("ExtraImgProcessing ") + jFname + QLatin1Char(' ') + jRname;
    }
    bool bZarn_Miss24V() const override { return miss24V; }
    void setBZarn_Miss24V(bool value) override { miss24V = value; }
    bool bZarn_FeederEng() const override { return feederEngaged; }
    void setBZarn_FeederEng(bool value) override { feederEngaged = value; }
    bool bZarn_DrumFail() const override { return drumFailed; }
    void setBZarn_DrumFail(bool value) override { drumFailed = value; }
    int iZarn_DrumWarnPts() const override { return drumWarnings; }
    void setIZarn_DrumWarnPts(int value) override { drumWarnings = value; }

    QStringList calls;
    QList<QStringList> endorsements;
    bool comesUp = true;
    // Run as the scanner is brought up (a scanner that reports).
    std::function<void()> onInit;
    // Run when the engine asks for the scanner's status (a scanner that answers).
    std::function<void()> onQueryStatus;
    int ditherWidth = 0;
    QString imagesPath;
    QString extension = QStringLiteral(".jpg");
    qint32 imageTag = 0;
    bool miss24V = false;
    bool feederEngaged = false;
    bool drumFailed = false;
    int drumWarnings = 0;

private:
    static QString yes(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
    ScannerEvents *m_events = nullptr;
};

// The card reader without a reader.
class FakeCardReader : public CardReaderPort
{
public:
    CardReaderEvents *events() const { return m_events; }

    void listen(CardReaderEvents *events) override { m_events = events; }
    bool init() override
    {
        calls << QStringLiteral("init");
        if (onInit)
            onInit();
        return comesUp;
    }
    void DeviceClose() override { calls << QStringLiteral("DeviceClose"); }
    bool WithReader() const override { return withReader; }
    void transactionBegin() override { calls << QStringLiteral("transactionBegin"); }
    void transactionEnd() override { calls << QStringLiteral("transactionEnd"); }
    void CaptureCard() override { calls << QStringLiteral("CaptureCard"); }
    void CheckMCRW() override { calls << QStringLiteral("CheckMCRW"); }
    int cntFailure() const override { return failures; }
    void setCntFailure(int count) override { failures = count; }

    QStringList calls;
    bool comesUp = true;
    // Run as the reader is brought up (a reader that reports its failure).
    std::function<void()> onInit;
    bool withReader = false;
    int failures = 0;

private:
    CardReaderEvents *m_events = nullptr;
};

// The receipt printer in use without a printer: the serial printer's kind
// (a presenter, opened for each use) or the USB printer's (no presenter,
// staying open, attached by USB), working or not, and the receipts handed to
// it.
class FakeReceiptPrinter : public ReceiptPrinterPort
{
public:
    FakeReceiptPrinter() { useSerial(); }
    void useSerial()
    {
        name = QStringLiteral("Serial printer");
        presenter = true;
        usb = false;
    }
    void useUsb()
    {
        name = QStringLiteral("USB printer");
        presenter = false;
        usb = true;
    }
    ReceiptPrinterEvents *events() const { return m_events; }
    void raise(ReceiptPrinterEvents::Event event) const { m_events->receiptPrinterEvent(event); }

    void listen(ReceiptPrinterEvents *events) override { m_events = events; }
    void useChosenPrinter() override { calls << QStringLiteral("useChosenPrinter"); }
    QString displayName() const override { return name; }
    bool hasPresenter() const override { return presenter; }
    bool staysOpen() const override { return usb; }
    int pictureWidth() const override { return usb ? 576 : 432; }
    bool connectsByUsb() const override { return usb; }
    bool open(bool testPrint) override
    {
        calls << QStringLiteral("open ") + (testPrint ? QStringLiteral("True") : QStringLiteral("False"));
        return opens;
    }
    void close() override { calls << QStringLiteral("close"); }
    bool working() const override { return isWorking; }
    void flush() override { calls << QStringLiteral("flush"); }
    void printReceipt(const Receipt &receipt) override { receipts << receipt; }
    void pictureTaken(const QString &file) override { calls << QStringLiteral("pictureTaken ") + file; }
    bool blnStartPrint() const override { return released; }
    void setBlnStartPrint(bool value) override { released = value; }

    QString name;
    bool presenter = true;
    bool usb = false;
    bool isWorking = false;
    bool opens = false;
    bool released = false;
    QStringList calls;
    QList<Receipt> receipts;

private:
    ReceiptPrinterEvents *m_events = nullptr;
};

// Fake devices as the engine's ports, beside the agent, screen and host a
// test gives.
class FakeDevicePorts
{
public:
    EnginePorts with(HostAgentPort &agent, CustomerScreen &screen, EngineHost &host)
    {
        return EnginePorts { scanner, cardReader, printer, agent, images, screen, host };
    }

    FakeScanner scanner;
    FakeCardReader cardReader;
    FakeReceiptPrinter printer;
    MultiTiff images;
};
