#include "kiosk/controller/CustomerState.h"
#include "kiosk/controller/frmBScreen.h"

#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <map>
#include <memory>

namespace {

std::unique_ptr<frmBScreen> g_screen;

const std::map<qint32, QString> &screenLabels()
{
    static const std::map<qint32, QString> labels = {
        { 0, QStringLiteral("INIT_SCREEN") }, { 1, QStringLiteral("A01A") }, { 2, QStringLiteral("A01B") },
        { 3, QStringLiteral("A02") },   { 4, QStringLiteral("A03") },   { 5, QStringLiteral("J01") },
        { 6, QStringLiteral("J02") },   { 7, QStringLiteral("J03") },   { 8, QStringLiteral("J04") },
        { 9, QStringLiteral("K01") },   { 10, QStringLiteral("K02") },  { 11, QStringLiteral("K03") },
        { 12, QStringLiteral("C01") },  { 13, QStringLiteral("C02") },  { 22, QStringLiteral("K04") },
        { 23, QStringLiteral("G02") },  { 24, QStringLiteral("G01") },  { 25, QStringLiteral("A05") },
        { 26, QStringLiteral("I03") },  { 27, QStringLiteral("A06") },  { 28, QStringLiteral("A08") },
        { 29, QStringLiteral("A07") },  { 30, QStringLiteral("A09") },  { 31, QStringLiteral("D01") },
        { 32, QStringLiteral("E01") },  { 33, QStringLiteral("E02") },  { 34, QStringLiteral("E03") },
        { 35, QStringLiteral("E04") },  { 36, QStringLiteral("E05") },  { 37, QStringLiteral("F01") },
        { 38, QStringLiteral("A04") },  { 39, QStringLiteral("B01") },  { 40, QStringLiteral("B02") },
        { 41, QStringLiteral("B03") },  { 42, QStringLiteral("B04") },  { 43, QStringLiteral("B05") },
        { 44, QStringLiteral("B06") },  { 45, QStringLiteral("B07") },  { 46, QStringLiteral("B08") },
        { 47, QStringLiteral("B11") },  { 48, QStringLiteral("B12") },  { 49, QStringLiteral("B09") },
        { 50, QStringLiteral("B10") },  { 51, QStringLiteral("B14") },  { 52, QStringLiteral("I01") },
        { 53, QStringLiteral("I02") },  { 54, QStringLiteral("H01") },  { 55, QStringLiteral("H02") },
        { 56, QStringLiteral("H03") },  { 57, QStringLiteral("H04") },  { 58, QStringLiteral("A10") },
        { 59, QStringLiteral("E06") },  { 60, QStringLiteral("E07") },  { 61, QStringLiteral("E08") },
        { 62, QStringLiteral("E09") },  { 63, QStringLiteral("E10") },  { 64, QStringLiteral("E11") },
        { 65, QStringLiteral("E12") },  { 66, QStringLiteral("E13") },  { 68, QStringLiteral("I04") },
        { 69, QStringLiteral("A11") },  { 70, QStringLiteral("A12") },  { 71, QStringLiteral("A13") },
        { 72, QStringLiteral("I05") },  { 80, QStringLiteral("M01") },  { 81, QStringLiteral("M02") },
        { 82, QStringLiteral("M03") },  { 83, QStringLiteral("M04") },  { 84, QStringLiteral("M05") },
        { 85, QStringLiteral("M06") },  { 86, QStringLiteral("M07") },  { 101, QStringLiteral("N01") },
        { 102, QStringLiteral("N02") }, { 103, QStringLiteral("N03") }, { 104, QStringLiteral("N04") },
        { 105, QStringLiteral("N05") }, { 106, QStringLiteral("N06") }, { 107, QStringLiteral("N07") },
    };
    return labels;
}

// The cheque image box: 6006 x 3036 twips.
constexpr int ImageBoxWidthTwips = 6006;
constexpr int ImageBoxHeightTwips = 3036;
constexpr int TwipsPerInch = 1440;
// Below 50 the JPEG decoder reduces with its fast transform and scales the
// rest without smoothing.
constexpr int PreviewDecodeQuality = 49;

} // namespace

frmBScreen &frmBScreen::instance()
{
    if (!g_screen)
        g_screen.reset(new frmBScreen);
    return *g_screen;
}

void frmBScreen::releaseInstance()
{
    g_screen.reset();
}

frmBScreen::frmBScreen(QWidget *parent) : QWidget(parent)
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
    return lang == 1 ? QStringLiteral("ZarnKioskEn.qml") : QStringLiteral("ZarnKioskCh.qml");
}

void frmBScreen::ScnLangSwitch(qint32 lang)
{
    if (lang == CurrLang)
        return;
    CurrLang = lang == 1 ? 1 : 2;
    FlashStart->LoadMovie(gSettings.ScreenPath + movieFileName(CurrLang));
}

QString frmBScreen::FlashLName(qint32 state)
{
    const auto &labels = screenLabels();
    const auto row = labels.find(state);
    return row == labels.end() ? QString() : row->second;
}

QStringList frmBScreen::FrameLabels()
{
    QStringList labels;
    for (const auto &row : screenLabels())
        labels << row.second;
    return labels;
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
    if (frmMain *main = frmMain::instance(); main && main->state == State::ChequeBeingRead)
        ImgEdit1->show();
}

void frmBScreen::ClearScnVar()
{
    static const QStringList emptied = {
        QStringLiteral("AccFieldvar"),       QStringLiteral("DepAmtFieldvar"),    QStringLiteral("RefNoFieldvar"),
        QStringLiteral("AdjAmtFieldvar"),    QStringLiteral("realDepAmtFieldvar"), QStringLiteral("realAdjAmtFieldvar"),
        QStringLiteral("ChqRcvFieldvar"),    QStringLiteral("ChqRejFieldvar"),    QStringLiteral("PANFieldvar"),
        QStringLiteral("SAN1Fieldvar"),      QStringLiteral("SAN2Fieldvar"),
    };
    for (const QString &name : emptied)
        FlashStart->SetVariable(name, QString());
    FlashStart->SetVariable(QStringLiteral("AdjAmtvar"), QStringLiteral("0"));
    FlashStart->SetVariable(QStringLiteral("RetAmtvar"), QStringLiteral("0"));
}

QString frmBScreen::TeskScreenReject(const QString &rejectCode)
{
    if (!gSettings.DBConn)
        return QString();
    const Recordset rs = GetRst(*gSettings.DBConn,
                                QStringLiteral("SELECT SCREEN_NO FROM ERR_EXCEPTION WHERE EXCEP_CODE = ?"),
                                { rejectCode });
    return rs ? rs.field(0).toString() : QString();
}

bool frmBScreen::consoleOnRightClick()
{
    return gSettings.IniObject && gSettings.readIni(QStringLiteral("SCREEN"), QStringLiteral("ConsoleOnRightClick")).trimmed()
        == QLatin1String("1");
}

qint64 frmBScreen::amountInCents(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,15})(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = amount.match(QString(text).remove(QLatin1Char(',')).trimmed());
    if (!match.hasMatch())
        return -1;
    const QString decimals = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return match.captured(1).toLongLong() * 100 + decimals.toLongLong();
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
