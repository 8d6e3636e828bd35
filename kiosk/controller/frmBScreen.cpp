#include "kiosk/controller/frmBScreen.h"

#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/engine/CustomerCommands.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/frmLogger.h"

#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace {

// The cheque image box: 6006 x 3036 twips.
constexpr int ImageBoxWidthTwips = 6006;
constexpr int ImageBoxHeightTwips = 3036;
constexpr int TwipsPerInch = 1440;
// Below 50 the JPEG decoder reduces with its fast transform and scales the
// rest without smoothing.
constexpr int PreviewDecodeQuality = 49;

} // namespace

frmBScreen::frmBScreen(const SiteContext &site, CustomerCommands &commands, std::function<void()> closeAdverts,
                       QWidget *parent)
    : QWidget(parent)
    , m_site(site)
    , m_commands(commands)
    , m_closeAdverts(std::move(closeAdverts))
{
    setWindowTitle(QStringLiteral("Kelv"));
    ImgEdit1 = new QLabel(this);
    ImgEdit1->setAlignment(Qt::AlignCenter);
    ImgEdit1->setStyleSheet(QStringLiteral("background: white; border: 2px solid #1f4e79;"));
    ImgEdit1->installEventFilter(this);
    ImgEdit1->hide();
    setMovie(new QmlMovie(this));
}

void frmBScreen::setMovie(CustomerMovie *movie)
{
    if (FlashStart) {
        if (QWidget *old = FlashStart->widget())
            old->deleteLater();
        FlashStart->deleteLater();
    }
    FlashStart = movie;
    movie->setParent(this);
    if (QWidget *view = movie->widget()) {
        view->setParent(this);
        view->installEventFilter(this);
        view->show();
    }
    ImgEdit1->raise();
    connect(movie, &CustomerMovie::FSCommand, this, &frmBScreen::FlashStart_FSCommand);
    FitMovieToWindow();
    // A fresh movie has no language until one is loaded.
    CurrLang = 0;
}

void frmBScreen::init()
{
    ImgEdit1->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
    ScnLangSwitch(1);
}

void frmBScreen::showOnDisplay()
{
    // Without a window manager a maximised window keeps its size and a
    // window shown later lies over it: the window takes the display's
    // geometry itself and is raised over what is there.
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (QScreen *display = screen())
        setGeometry(display->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

QString frmBScreen::movieFileName(qint32 lang)
{
    return CustomerScreen::movieFileName(lang);
}

void frmBScreen::ScnLangSwitch(qint32 lang)
{
    if (lang == CurrLang)
        return;
    CurrLang = lang == 1 ? 1 : 2;
    FlashStart->LoadMovie(m_site.settings.ScreenPath + movieFileName(CurrLang));
}

QString frmBScreen::FlashLName(qint32 state)
{
    return CustomerScreen::FlashLName(state);
}

QStringList frmBScreen::FrameLabels()
{
    return CustomerScreen::FrameLabels();
}

void frmBScreen::ShowImage(const QString &fname)
{
    if (fname.isEmpty()) {
        ImgEdit1->hide();
        return;
    }
    if (fname == QLatin1String("DISPLAY")) {
        if (m_imageLoaded)
            ImgEdit1->show();
        return;
    }
    if (fname == QLatin1String("CLEAR")) {
        ImgEdit1->clear();
        m_imageLoaded = false;
        ImgEdit1->hide();
        return;
    }
    frmLogger::instance().Info(QStringLiteral("Executing ShowImage function......."));
    const qreal dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const QSize box(qRound(ImageBoxWidthTwips * dpi / TwipsPerInch), qRound(ImageBoxHeightTwips * dpi / TwipsPerInch));
    // Decoded at the size it is shown: a scanner's picture is several times
    // the box, and a JPEG decodes straight to a fraction of its size. The
    // decoder's fast mode serves a preview; the cheque's files stay as
    // they are.
    QImageReader reader(fname);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        reader.setScaledSize(stored.scaled(box - QSize(4, 4), Qt::KeepAspectRatio));
        reader.setQuality(PreviewDecodeQuality);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        ImgEdit1->hide();
        frmLogger::instance().Error(QStringLiteral("ImgEdit Control Error - No filename found"));
        return;
    }
    const int W = width();
    const int H = height();
    ImgEdit1->setGeometry(qRound((W - W * 0.5) / 2), qRound((H - H * 0.66) / 2), box.width(), box.height());
    ImgEdit1->setPixmap(QPixmap::fromImage(image));
    m_imageLoaded = true;
    ImgEdit1->raise();
    if (m_commands.currentState() == CustomerState::ChequeBeingRead)
        ImgEdit1->show();
}

void frmBScreen::ClearScnVar()
{
    CustomerScreen::clearTypedFields(*FlashStart);
}

bool frmBScreen::consoleOnRightClick() const
{
    const ProgramSettings &settings = m_site.settings;
    return settings.IniObject
        && settings.readIni(QStringLiteral("SCREEN"), QStringLiteral("ConsoleOnRightClick")).trimmed() == QLatin1String("1");
}

void frmBScreen::FitMovieToWindow()
{
    if (FlashStart && FlashStart->widget())
        FlashStart->widget()->setGeometry(0, 0, width(), height());
}

void frmBScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitMovieToWindow();
}

void frmBScreen::bringUpMainWindow()
{
    // A customer must not reach the operator's menus; only a site that asks
    // for it opens the console from the customer screen.
    if (!consoleOnRightClick())
        return;
    if (frmMain *main = frmMain::instance()) {
        // The customer screen steps back so that the main window comes
        // over it with or without a window manager.
        lower();
        main->showNormal();
        main->raise();
        main->activateWindow();
    }
}

void frmBScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        bringUpMainWindow();
    QWidget::mousePressEvent(event);
}

bool frmBScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
        && (watched == ImgEdit1 || (FlashStart && watched == FlashStart->widget())))
        bringUpMainWindow();
    return QWidget::eventFilter(watched, event);
}
