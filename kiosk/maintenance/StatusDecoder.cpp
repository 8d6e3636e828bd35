/*
 * Shows the scanner's last status message as text and as a column of lamps. Activating the window
 * triggers the reading: event() calls Form_Activate(), which has the message decoded and the
 * matching lamps turned on. setLamp() changes the state in m_lit and the lamp's colour together,
 * so lampLit() agrees with the display. The lamps are cleared in Form_Load(), which the
 * constructor runs.
 */
#include "kiosk/maintenance/StatusDecoder.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/frmLogger.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor LampOff(192, 192, 255);
const QColor LampLit(255, 0, 0);
constexpr int LampSize = 16;

} // namespace

StatusDecoder::StatusDecoder(frmScanner &scanner, std::function<bool()> engineRunning, QWidget *parent)
    : QWidget(parent)
    , m_scanner(scanner)
    , m_engineRunning(std::move(engineRunning))
{
    setWindowTitle(QStringLiteral("Status Message Decoder"));
    Label26 = new QLabel(QStringLiteral("STATUS MESSAGE:"), this);
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);

    auto *lampGrid = new QGridLayout;
    for (int i = 0; i < ScannerStatusLamps::LampCount; ++i) {
        Picture[i] = new QLabel(this);
        Picture[i]->setFixedSize(LampSize, LampSize);
        // Without this the label would not paint its Window colour, and the palette change in
        // setLamp() would not show.
        Picture[i]->setAutoFillBackground(true);
        Label[i] = new QLabel(QString::fromLatin1(ScannerStatusLamps::lamps()[i].caption), this);
        lampGrid->addWidget(Picture[i], i, 0);
        lampGrid->addWidget(Label[i], i, 1);
    }
    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(Label26);
    messageRow->addWidget(Text1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(messageRow);
    layout->addLayout(lampGrid);

    // Never started: its interval is 0 and nothing sets another.
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &StatusDecoder::Timer1_Timer);

    // Has to follow the loop above, since it colours the labels created there.
    Form_Load();
}

bool StatusDecoder::lampLit(int lamp) const
{
    // The range is tested before the array is read, so a number outside 1 to 25 gives false.
    return lamp >= 1 && lamp <= ScannerStatusLamps::LampCount && m_lit[lamp - 1];
}

bool StatusDecoder::event(QEvent *event)
{
    // The base class handles the event first; the reading is an addition and leaves the result
    // returned unchanged.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

void StatusDecoder::Form_Load()
{
    for (int i = 0; i < ScannerStatusLamps::LampCount; ++i)
        setLamp(i, false);
}

void StatusDecoder::Form_Activate()
{
    // The link is looked at only when the engine runs. If either test fails, the lamps and the
    // text keep what they showed before.
    if (m_engineRunning() && m_scanner.DAVImg().isOpen()) {
        DecodeStatus(m_scanner.StatusStr1);
        Text1->setText(m_scanner.StatusStr1);
    } else {
        frmLogger::instance().Warn(QStringLiteral("Serial Port not open...."));
    }
}

void StatusDecoder::DecodeStatus(const QString &message)
{
    const auto lit = ScannerStatusLamps::litBy(message);
    // Lamps only ever come on here: an earlier fault stays in view.
    for (int i = 0; i < ScannerStatusLamps::LampCount; ++i) {
        // FEEDER_EMPTY after an earlier JAMMED therefore leaves both lamps lit, while Text1 shows
        // the later message alone.
        if (lit[i])
            setLamp(i, true);
    }
}

void StatusDecoder::Timer1_Timer()
{
    Timer1->stop();
}

// The index counts from 0, one less than the lamp number that lampLit() takes.
void StatusDecoder::setLamp(int index, bool lit)
{
    m_lit[index] = lit;
    QPalette palette = Picture[index]->palette();
    palette.setColor(QPalette::Window, lit ? LampLit : LampOff);
    Picture[index]->setPalette(palette);
}
