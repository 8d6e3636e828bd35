#pragma once

#include "kiosk/devices/StoredComPort.h"
#include "kiosk/devices/cardreader/CardReaderLink.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class frmCardReaderDialog;
class QWidget;

// The motorised card reader: brings the reader up, recovers a card left
// inside, waits for a customer card, reads its tracks, hands them to its
// owner, ejects the card and waits until it is taken, keeps the slot closed
// while a transaction runs, and captures a card that is not taken. Everything
// it has to say goes out as signals.
//
// Track data passes through CardInPosition only; it is never logged.
class frmCardReader : public QObject
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("frmCardReader");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString PortKey = QStringLiteral("BR Port");
    static constexpr int DefaultPortIndex = 3; // COM4
    static constexpr int PortCount = StoredComPort::PortCount;

    enum CardState {
        Retrieving = 0,
        Capturing = 1,
        Initialising = 2,
        Waiting = 3,
        Reading = 4,
        Ejected = 5,
        InTransaction = 6,
        Jammed = 7,
        Recovering = 8,
        Closing = 9,
    };

    struct Timing
    {
        CardReaderLink::Timing link;
        int pollMs = 500; // TimerCard
    };

    // Loads the stored port: the one init opens and the settings dialog shows.
    explicit frmCardReader(QObject *parent = nullptr);
    ~frmCardReader() override;

    // The program-wide reader that the main window holds.
    static frmCardReader &instance();

    int cntFailure() const { return m_cntFailure; }
    void setCntFailure(int count) { m_cntFailure = count; }
    int hostState() const { return m_link.hostState(); }
    void setHostState(int state) { m_link.setHostState(state); }

    void OffAllLED();
    void OnGreenLED();
    void OnRedLED();
    bool init();
    bool WithReader() const { return m_readerPresent; }
    void transactionBegin();
    void transactionEnd();
    void DeviceClose();
    void CaptureCard();
    // False (with the port's error) when a closed port cannot be opened again.
    bool CheckMCRW(QString *error = nullptr);

    // Settings.
    int portIndex() const { return m_storedPort.index(); }
    void setPortIndex(int index) { m_storedPort.setIndex(index); }
    void LoadPortSetting(const QString &section);
    void SavePortSetting(const QString &section);
    // The device file of COM(portIndex + 1).
    QString portDevice() const;
    // The settings dialog, shown modeless.
    void showSettings(QWidget *parent = nullptr);
    frmCardReaderDialog *settingsDialog(QWidget *parent = nullptr);

    // For the owner's diagnostics and for tests.
    int cardState() const { return m_cardState; }
    void setCardState(int state) { m_cardState = state; }
    // The link, so tests and fuzzing can feed it the reader's bytes.
    CardReaderLink &link() { return m_link; }
    int cardPosition() const { return m_cardPosition; }
    bool portOpen() const { return m_link.isOpen(); }
    void setTiming(const Timing &timing);
    Timing timing() const { return m_timing; }

signals:
    void CardInPosition(const QString &track1, const QString &Track2, const QString &Track3, int fault);
    void CardFailure(const QString &str);
    void CardCapture();
    void CardJam();
    void CardJamIn();
    void CardJamOut();
    void CardTaken();

private:
    void SendInitialize();
    void SendStatusRequest();
    void SendEnable();
    void SendDisable();
    void SendEject();
    void SendCapture();
    void SendRetrieve();
    void SendReadTracks();
    void sendLogged(const QByteArray &frame, const QString &logText);

    void HandleReply(const QByteArray &reply);
    bool DecodeTracks(const QByteArray &reply);
    void onCardTimer();
    void onLinkFailed(CardReaderLink::Failure failure);
    void receiveError();
    void raiseFailure(const QString &text);
    void raiseJam(void (frmCardReader::*which)());
    void closePort();

    CardReaderLink m_link;
    QTimer m_timerCard;
    Timing m_timing;
    QPointer<frmCardReaderDialog> m_dialog;

    int m_cntFailure = 0;
    int m_cardState = Initialising;
    int m_cardPosition = 0;
    QByteArray m_replyHead;
    bool m_jamReply = false;
    bool m_readerPresent = false;
    int m_pollCount = 0;
    int m_ejectCount = 0;
    bool m_captureRequested = false;
    bool m_transactionEnded = false;
    StoredComPort m_storedPort { AppName, PortKey, DefaultPortIndex, QStringLiteral("Card Reader") };
};
