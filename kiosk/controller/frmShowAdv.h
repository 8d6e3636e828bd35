#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class AdMediaBackend;
class IdleReturn;
struct SiteContext;
class QLabel;
class QQuickWidget;
class QTimer;

// The advertisements between customers: movies and pictures, full screen, in
// the order of table PROMO_SEQ. Each showing plays the next advert and then
// returns the kiosk to idle; so does a touch or a key.
class frmShowAdv : public QWidget
{
    Q_OBJECT

public:
    // The player takes the backend over; idle is where a showing returns to.
    frmShowAdv(const SiteContext &site, IdleReturn &idle, AdMediaBackend *backend, QWidget *parent = nullptr);
    ~frmShowAdv() override;

    struct Entry
    {
        QString screenNo; // "00": an empty slot that ends the sequence
        QString path;
    };

    // Loads the sequence from PROMO_SEQ and sets AdsAvailable.
    void SelAdScreen();
    // Plays the next playable entry.
    void SwitchAdScreen();
    void ShowAdMovie(const QString &path);
    void ShowAdImage(const QString &path);
    // Plays a QML advertisement movie full screen.
    void ShowAdFlash(const QString &path);
    void DeviceClose();
    // 0 makes the next showing start again at the first entry.
    void ScrnSeq(qint16 position) { intScrnSeq = position; }

    // Loads the window (which plays an advert) and shows it full screen.
    void Show();
    // Unloads the window: stops the player and hides it.
    void Unload();
    bool isLoaded() const { return m_loaded; }

    const QVector<Entry> &sequence() const { return m_sequence; }
    // The entry being shown (1-based), 0 when none.
    qint16 currentPosition() const { return intScrnSeq; }

    // The sequence has something to play, as SelAdScreen and the last showing
    // found it.
    bool AdsAvailable = false;

    QString KeyCom;
    bool KeyAccess = false;

    AdMediaBackend *WMPlayer = nullptr;
    QLabel *picShowAdImg = nullptr;
    // Made by the first ShowAdFlash.
    QQuickWidget *ShowFlash = nullptr;
    QTimer *tmrImage = nullptr;
    QTimer *tmrWMP = nullptr;
    // The timers' ticks (tests tick them by hand).
    void tmrImage_Timer();
    void tmrWMP_Timer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    qint16 FindPlayableAd(qint16 start) const;
    bool isPlayable(qint16 index) const;
    void noAdverts();
    void returnToIdle();
    void leaveForIdle();
    bool handleKey(QKeyEvent *event);

    const SiteContext &m_site;
    IdleReturn &m_idle;
    // Entries from index 1; index 0 is never shown.
    QVector<Entry> m_sequence;
    qint16 intScrnSeq = 0;
    // Where the next showing starts; lives on between showings.
    qint16 m_position = 0;
    bool m_loaded = false;
    bool m_showingMovie = false;
};
