/*
 * Builds a window with the program's title, version, description, logo and legal warning, filled
 * in by Form_Load() at the end of construction. The system information tool comes in as a
 * function, so the window knows only whether it started. The OK button, Enter and Esc all end in
 * cmdOk_Click().
 */
#include "kiosk/maintenance/frmAbout.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace {

const QString ProgramDescription = QStringLiteral("Cheque deposit kiosk program of the Miv");
const QString Disclaimer = QStringList {
    QStringLiteral("Warning: this computer program is protected by copyright law"),
    QStringLiteral("and international treaties. Unauthorised copying or distribution"),
    QStringLiteral("of this program, or of any part of it, may result in severe"),
    QStringLiteral("civil and criminal penalties, and will be prosecuted to the"),
    QStringLiteral("maximum extent possible under the law."),
}.join(QLatin1Char('\n'));

// The caller places the line in its layout; the parent owns it.
QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

frmAbout::frmAbout(std::function<bool()> startSystemInfo, QWidget *parent)
    : QWidget(parent)
    , m_startSystemInfo(std::move(startSystemInfo))
{
    picLogo = new QLabel(this);
    lblTitle = new QLabel(this);
    lblVersion = new QLabel(this);
    lblDescription = new QLabel(this);
    lblDisclaimer = new QLabel(this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addWidget(lblDescription);
    auto *head = new QHBoxLayout;
    head->addWidget(picLogo);
    head->addLayout(texts);
    auto *buttons = new QHBoxLayout;
    // Takes up the spare width ahead of the buttons, which keeps them together at the end of the
    // row.
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdSysInfo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(separator(this));
    layout->addWidget(lblDisclaimer);
    layout->addWidget(separator(this));
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &frmAbout::cmdOk_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Comes last, since it writes to the labels created above.
    Form_Load();
}

// Only the leading numbers count: "1.4.7-beta" gives "Version 1.4.7". Missing parts read as 0, so
// "2.1" gives "Version 2.1.0" and a text without a number "Version 0.0.0".
QString frmAbout::versionText(const QString &version)
{
    const QVersionNumber number = QVersionNumber::fromString(version);
    return QStringLiteral("Version %1.%2.%3").arg(number.majorVersion()).arg(number.minorVersion()).arg(number.microVersion());
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + ApplicationTitle);
    lblTitle->setText(ApplicationTitle);
    // The site's picture folder, where the receipt pictures are too.
    const QString logo = gSettings.AppPath + QStringLiteral("bmp/KelvLogo.jpg");
    const QPixmap picture(logo);
    // A missing file and one that does not decode as a picture end alike: the label is hidden and
    // takes no room in the layout.
    if (QFileInfo::exists(logo) && !picture.isNull())
        picLogo->setPixmap(picture);
    else
        picLogo->hide();
    lblVersion->setText(versionText(QStringLiteral(ZARN_VERSION)));
    lblDescription->setText(ProgramDescription);
    lblDisclaimer->setText(Disclaimer);
}

void frmAbout::StartSysInfo()
{
    // The function is tested before it is called, because calling an empty std::function throws.
    // No function and a failed start both lead to the message below.
    if (m_startSystemInfo && m_startSystemInfo())
        return;
    showMessage(ApplicationTitle, QStringLiteral("System Information Is Unavailable At This Time"));
}

void frmAbout::cmdOk_Click()
{
    close();
}

// Pressing the default button on Enter is a service of QDialog; this window is a plain QWidget and
// has to do it here.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is the default and the cancel button: Enter and Esc press it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button and not straight to close(), so the keys do what a click does,
        // and nothing while the button is disabled.
        cmdOk->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
