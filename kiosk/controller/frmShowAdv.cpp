/*
 * Plays one advertisement per showing, full screen, and then hands the kiosk back to idle.
 * SelAdScreen builds m_sequence from the database, and until it has found entries a showing goes
 * straight back. Show leads to SwitchAdScreen, which picks the next playable entry and starts it
 * as a movie or a picture. A movie ends through the backend's signal and tmrWMP, a picture through
 * tmrImage, and a touch or key can end either early; these paths meet in leaveForIdle. intScrnSeq
 * and m_position outlive a showing, so the next one carries on further along the sequence.
 */
#include "kiosk/controller/frmShowAdv.h"

#include "kiosk/controller/AdMediaBackend.h"
#include "kiosk/controller/engine/IdleReturn.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/PromoSequenceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTimer>


namespace {

constexpr int MovieEndDelayMs = 100;

enum class AdKind { Movie, Picture, Other };

AdKind kindOf(const QString &path)
{
    // The extension keeps its dot and loses its case: Show.JPG gives .jpg, a picture. A name
    // without a dot counts as Other.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot).toLower();
    if (extension == QLatin1String(".avi") || extension == QLatin1String(".mpeg") || extension == QLatin1String(".mpg"))
        return AdKind::Movie;
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg") || extension == QLatin1String(".gif")
        || extension == QLatin1String(".bmp"))
        return AdKind::Picture;
    return AdKind::Other;
}

// PROMO_PATH comes from the host's parameter download: it names a file in
// the advertisement folder and nothing outside it.
bool staysInAdsFolder(const QString &promoPath)
{
    // Inner steps are resolved before the start is tested: a/../b.jpg becomes b.jpg and passes,
    // a/../../b.jpg becomes ../b.jpg and is refused. Backslashes count as separators too.
    const QString cleaned = QDir::cleanPath(QString(promoPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return !QDir::isAbsolutePath(cleaned) && cleaned != QLatin1String("..")
        && !cleaned.startsWith(QLatin1String("../"));
}

} // namespace

frmShowAdv::frmShowAdv(const SiteContext &site, IdleReturn &idle, AdMediaBackend *backend, QWidget *parent)
    : QWidget(parent)
    , WMPlayer(backend)
    , m_site(site)
    , m_idle(idle)
{
    setWindowTitle(QStringLiteral("Kelv"));
    setStyleSheet(QStringLiteral("background: black;"));
    // As a child of the window, the backend is deleted together with it.
    WMPlayer->setParent(this);
    if (QWidget *video = WMPlayer->videoWidget()) {
        video->setParent(this);
        // The video covers the window and would take the touches itself; the filter brings them to
        // eventFilter.
        video->installEventFilter(this);
        video->hide();
    }
    picShowAdImg = new QLabel(this);
    picShowAdImg->setAlignment(Qt::AlignCenter);
    picShowAdImg->installEventFilter(this);
    picShowAdImg->hide();
    tmrImage = new QTimer(this);
    tmrImage->setInterval(0);
    connect(tmrImage, &QTimer::timeout, this, &frmShowAdv::tmrImage_Timer);
    tmrWMP = new QTimer(this);
    tmrWMP->setInterval(0);
    connect(tmrWMP, &QTimer::timeout, this, &frmShowAdv::tmrWMP_Timer);
    connect(WMPlayer, &AdMediaBackend::playing, this, [this] {
        // A playing signal that arrives after Unload must not bring the window back.
        if (m_loaded)
            showFullScreen();
    });
    connect(WMPlayer, &AdMediaBackend::mediaEnded, this, [this] {
        // Ending the showing closes the backend, so that waits for the timer's tick instead of
        // running inside the backend's own signal.
        tmrWMP->setInterval(MovieEndDelayMs);
        tmrWMP->start();
    });
    // Index 0 is a filler that lets positions count from 1; the 00 entry behind it makes the
    // sequence read as empty.
    m_sequence = { Entry {}, Entry { QStringLiteral("00"), QString() } };
}

frmShowAdv::~frmShowAdv()
{
    // The override cursor belongs to the whole application, so a window destroyed while loaded has
    // to give it back.
    if (m_loaded)
        QGuiApplication::restoreOverrideCursor();
}

// Begins by resetting to the empty sequence, so a missing connection, an empty table or a failing
// query leaves nothing to play.
void frmShowAdv::SelAdScreen()
{
    try {
        m_sequence = { Entry {}, Entry { QStringLiteral("00"), QString() } };
        AdsAvailable = false;
        bool firstPlayable = true;
        if (!m_site.settings.DBConn)
            return;
        const QList<PromoSequenceStore::Row> rows
            = PromoSequenceStore(*m_site.settings.DBConn).playOrder();
        if (rows.isEmpty())
            return;
        m_sequence = { Entry {} };
        AdsAvailable = true;
        for (const PromoSequenceStore::Row &row : rows) {
            Entry entry;
            // A null screen number becomes 00 and ends the sequence at this row. A null or refused
            // file keeps its slot with an empty path, which isPlayable turns down, so later rows
            // keep their positions.
            entry.screenNo = row.screenNo.isNull() ? QStringLiteral("00") : row.screenNo.toString();
            if (!row.file.isNull()) {
                const QString promoPath = row.file.toString();
                if (staysInAdsFolder(promoPath))
                    entry.path = m_site.settings.AdsPath + promoPath;
                else
                    frmLogger::instance().Warn(
                        QStringLiteral("Advertisement outside the advertisement folder skipped: ")
                        + promoPath);
            }
            m_sequence.append(entry);
        }
        // There is at least one row here, so index 1 exists. A 00 in the first slot means that no
        // entry can be reached.
        if (m_sequence.at(1).screenNo == QLatin1String("00"))
            AdsAvailable = false;
        if (!isPlayable(1))
            firstPlayable = false;
        if (!firstPlayable && FindPlayableAd(1) == 0)
            AdsAvailable = false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SelAdScreen"));
    }
}

// The index must lie within m_sequence. The disk is asked on each call, so a file removed since
// the sequence was loaded is passed over; a folder does not count as a file.
bool frmShowAdv::isPlayable(qint16 index) const
{
    const QString path = m_sequence.at(index).path.trimmed();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Searches from start to the end, then wraps round from 1 up to start; either pass stops at a 00
// entry. With files at 1 and 2 only and start 3 of 4, it tries 3 and 4, then finds 1. Returns 0
// when nothing can be played.
qint16 frmShowAdv::FindPlayableAd(qint16 start) const
{
    const qint16 last = qint16(m_sequence.size() - 1);
    for (qint16 i = qMax<qint16>(start, 1); i <= last; ++i) {
        if (m_sequence.at(i).screenNo == QLatin1String("00"))
            break;
        if (isPlayable(i))
            return i;
    }
    if (start >= 1) {
        for (qint16 i = 1; i <= qMin(start, last); ++i) {
            if (m_sequence.at(i).screenNo == QLatin1String("00"))
                break;
            if (isPlayable(i))
                return i;
        }
    }
    return 0;
}

void frmShowAdv::noAdverts()
{
    AdsAvailable = false;
    returnToIdle();
}

// Closes the player before the window is unloaded and idle is told.
void frmShowAdv::returnToIdle()
{
    DeviceClose();
    leaveForIdle();
}

// The picture is gone and the kiosk returns to idle.
void frmShowAdv::leaveForIdle()
{
    // Unload comes first, so the advert is hidden and its timers are stopped by the time idle
    // takes over.
    Unload();
    m_idle.returnToIdle();
}

void frmShowAdv::SwitchAdScreen()
{
    try {
        const qint16 last = qint16(m_sequence.size() - 1);
        // ScrnSeq(0) takes effect here: the position restarts and the step below lands on entry 1.
        if (intScrnSeq == 0)
            m_position = 0;
        ++m_position;
        if (m_position > last)
            m_position = 1;
        intScrnSeq = m_position;
        // A 00 entry past the first wraps to entry 1: with 00 at position 3, the showing after
        // entry 2 plays entry 1 again. A 00 at position 1 leaves nothing to wrap to.
        if (m_sequence.at(m_position).screenNo == QLatin1String("00")) {
            if (m_position == 1) {
                noAdverts();
                return;
            }
            m_position = 1;
            intScrnSeq = 1;
        }
        QString path = m_sequence.at(m_position).path.trimmed();
        if (!isPlayable(m_position)) {
            const qint16 found = FindPlayableAd(m_position);
            if (found < 1) {
                noAdverts();
                return;
            }
            // Both counters move to the entry found, so the next showing continues after it rather
            // than after the skipped one.
            m_position = found;
            intScrnSeq = found;
            path = m_sequence.at(m_position).path.trimmed();
        }
        switch (kindOf(path)) {
        case AdKind::Movie:
            ShowAdMovie(path);
            break;
        case AdKind::Picture:
            ShowAdImage(path);
            break;
        case AdKind::Other:
            break;
        }
        // Only m_position is reset after the last entry; intScrnSeq goes on naming the entry being
        // shown.
        if (m_position == last)
            m_position = 0;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SwitchAdScreen"));
    }
}

void frmShowAdv::ShowAdMovie(const QString &path)
{
    picShowAdImg->hide();
    picShowAdImg->clear();
    // Lets handleKey accept Escape while the movie runs; DeviceClose takes it back.
    m_showingMovie = true;
    if (QWidget *video = WMPlayer->videoWidget()) {
        video->setGeometry(rect());
        video->show();
    }
    WMPlayer->play(path);
}

void frmShowAdv::ShowAdImage(const QString &path)
{
    picShowAdImg->clear();
    const QPixmap picture(path);
    // An unreadable picture leaves the label empty, but the timer below still starts, so the
    // showing ends after the usual time. A setting of 5 gives 5000 ms.
    if (picture.isNull())
        frmLogger::instance().Warn(QStringLiteral("Advertisement picture cannot be read: ") + path);
    else
        picShowAdImg->setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picShowAdImg->setGeometry(rect());
    picShowAdImg->show();
    // Seconds are turned into milliseconds in a full-size integer, so any
    // picture time the table holds works.
    tmrImage->setInterval(m_site.timers[QStringLiteral("200B")] * 1000);
    tmrImage->start();
}

void frmShowAdv::ShowAdFlash(const QString &path)
{
    picShowAdImg->hide();
    picShowAdImg->clear();
    if (!ShowFlash) {
        ShowFlash = new QQuickWidget(this);
        ShowFlash->setResizeMode(QQuickWidget::SizeRootObjectToView);
        ShowFlash->installEventFilter(this);
    }
    // The file may have been replaced since it last played.
    ShowFlash->engine()->clearComponentCache();
    ShowFlash->setSource(QUrl::fromLocalFile(path));
    // A local file is loaded within setSource, so the status is already final here.
    if (ShowFlash->status() != QQuickWidget::Ready) {
        QStringList messages;
        for (const QQmlError &error : ShowFlash->errors())
            messages << error.toString();
        frmLogger::instance().Warn(QStringLiteral("Advertisement movie cannot be played: ") + path + QLatin1Char(' ')
                                   + messages.join(QStringLiteral("; ")));
        // No empty screen waits for a touch: the showing ends at once.
        ShowFlash->setSource(QUrl());
        ShowFlash->hide();
        returnToIdle();
        return;
    }
    ShowFlash->setGeometry(rect());
    ShowFlash->show();
}

void frmShowAdv::tmrImage_Timer()
{
    // QTimer repeats until stopped; without this the tick would come again after the showing has
    // ended.
    tmrImage->stop();
    tmrImage->setInterval(0);
    picShowAdImg->clear();
    leaveForIdle();
}

void frmShowAdv::tmrWMP_Timer()
{
    tmrWMP->stop();
    returnToIdle();
}

// Empties the picture and closes the player but leaves the timers and the window alone; Unload
// sees to those.
void frmShowAdv::DeviceClose()
{
    picShowAdImg->clear();
    WMPlayer->close();
    m_showingMovie = false;
}

void frmShowAdv::Form_Load()
{
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    SwitchAdScreen();
}

void frmShowAdv::Show()
{
    if (m_loaded)
        return;
    // Set before Form_Load because a showing without a playable advert calls Unload from inside
    // it, and Unload does nothing unless the window counts as loaded.
    m_loaded = true;
    Form_Load();
    // False when Form_Load has already sent the kiosk back to idle; the window then stays hidden.
    if (m_loaded)
        showFullScreen();
}

void frmShowAdv::Unload()
{
    // Keeps a second call from restoring a cursor that was not overridden: each restore must match
    // one override in Form_Load.
    if (!m_loaded)
        return;
    DeviceClose();
    tmrImage->stop();
    tmrWMP->stop();
    if (QWidget *video = WMPlayer->videoWidget())
        video->hide();
    picShowAdImg->hide();
    if (ShowFlash) {
        ShowFlash->setSource(QUrl());
        ShowFlash->hide();
    }
    m_loaded = false;
    hide();
    QGuiApplication::restoreOverrideCursor();
}

// The children are in no layout, so each is fitted to the window by hand.
void frmShowAdv::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (QWidget *video = WMPlayer->videoWidget())
        video->setGeometry(rect());
    picShowAdImg->setGeometry(rect());
    if (ShowFlash)
        ShowFlash->setGeometry(rect());
}

// A touch or a key ends the advert; returns whether the key was one of those.
bool frmShowAdv::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (m_showingMovie && key == Qt::Key_Escape) {
        returnToIdle();
        return true;
    }
    if (key == Qt::Key_F1 || key == Qt::Key_F2 || key == Qt::Key_F3) {
        returnToIdle();
        return true;
    }
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    // Only keypad keys count here; the same digits on the main keyboard are left to the caller.
    // With KeyAccess set they are collected instead of ending the advert: 1, asterisk, period, 5
    // makes KeyCom 100.5.
    if (keypad && (digit || key == Qt::Key_Asterisk || key == Qt::Key_Period)) {
        if (!KeyAccess) {
            returnToIdle();
        } else if (digit) {
            KeyCom += QChar(QLatin1Char(char('0' + (key - Qt::Key_0))));
        } else {
            KeyCom += key == Qt::Key_Asterisk ? QStringLiteral("00") : QStringLiteral(".");
        }
        return true;
    }
    return false;
}

void frmShowAdv::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

// Returning true keeps a handled touch or key from the child widget. A picture ends on any mouse
// button, the video only on the left one.
bool frmShowAdv::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == picShowAdImg || (ShowFlash && watched == ShowFlash)) {
            picShowAdImg->clear();
            leaveForIdle();
            return true;
        }
        if (watched == WMPlayer->videoWidget() && mouse->button() == Qt::LeftButton) {
            returnToIdle();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == picShowAdImg || watched == WMPlayer->videoWidget()))
        return handleKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}
