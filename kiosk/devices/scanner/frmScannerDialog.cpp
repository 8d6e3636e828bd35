/*
 * Builds the setup form in the constructor and moves values between its controls and the scanner's
 * settings. showSettings copies the live settings into the controls, and takeSettings copies the
 * controls into a settings object that it hands back to the scanner. Until OK is pressed, edits
 * exist only in the controls. The scroll bars push their value into the text box beside them, and
 * takeSettings reads the bar, not the box. The buttons hide the dialog or leave it open but do not
 * destroy it, so the controls keep their contents between uses.
 */
#include "kiosk/devices/scanner/frmScannerDialog.h"

#include "kiosk/devices/scanner/frmScanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QScrollBar *scrollBar(int low, int high, QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(low, high);
    bar->setMinimumWidth(160);
    return bar;
}

QLineEdit *valueBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setMaximumWidth(60);
    return box;
}

// The settings hold switches as 1 or 0. showSettings ticks a box only for exactly 1, so a stored 2
// shows as unticked and is written back as 0 on OK.
int checkValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

// The timeouts are whole tenths of a second: 25 shows as 2.5 and 3000, the top of the bars, as
// 300. Default number formatting keeps six significant digits, which hides the binary rounding of
// the factor 0.1.
QString tenthsAsSeconds(int tenths)
{
    return QString::number(tenths * 0.1);
}

} // namespace

// The dialog keeps a reference to the scanner, not a copy, so the scanner must outlive it. Widgets
// are created with a parent, and Qt deletes them together with the dialog.
frmScannerDialog::frmScannerDialog(frmScanner &scanner, QWidget *parent) : QDialog(parent), m_scanner(scanner)
{
    setWindowTitle(QStringLiteral("Scanner setup.."));
    auto *layout = new QVBoxLayout(this);

    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QStringLiteral("Images directory:"), this));
    Dir1 = new QLineEdit(this);
    dirRow->addWidget(Dir1);
    layout->addLayout(dirRow);

    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    auto *files = new QGroupBox(QStringLiteral("Image files format"), this);
    auto *filesLayout = new QVBoxLayout(files);
    Check1 = new QCheckBox(QStringLiteral("Save JPEG file"), files);
    Check3 = new QCheckBox(QStringLiteral("Save TIFF file"), files);
    Check12 = new QCheckBox(QStringLiteral("Save Front Image"), files);
    Check11 = new QCheckBox(QStringLiteral("Save Rear Image"), files);
    for (QWidget *w : { static_cast<QWidget *>(Check1), static_cast<QWidget *>(Check3),
                        static_cast<QWidget *>(Check12), static_cast<QWidget *>(Check11) })
        filesLayout->addWidget(w);
    grid->addWidget(files, 0, 0);

    auto *tiff = new QGroupBox(QStringLiteral("TIFF Image Properties"), this);
    auto *tiffLayout = new QVBoxLayout(tiff);
    Check4 = new QCheckBox(QStringLiteral("Front Image Rotation"), tiff);
    Check5 = new QCheckBox(QStringLiteral("Rear Image Rotation"), tiff);
    Check6 = new QCheckBox(QStringLiteral("Front Image Mirroring"), tiff);
    Check7 = new QCheckBox(QStringLiteral("Rear Image Mirroring"), tiff);
    for (QWidget *w : { static_cast<QWidget *>(Check4), static_cast<QWidget *>(Check5),
                        static_cast<QWidget *>(Check6), static_cast<QWidget *>(Check7) })
        tiffLayout->addWidget(w);
    grid->addWidget(tiff, 0, 1);

    auto *dither = new QGroupBox(QStringLiteral("Printer Dithering Properties"), this);
    auto *ditherLayout = new QVBoxLayout(dither);
    // The five buttons share one parent, which makes them mutually exclusive: checking one clears
    // the others without further code.
    Option1 = new QRadioButton(QStringLiteral("Error Diffusion"), dither);
    Option2 = new QRadioButton(QStringLiteral("Ordered"), dither);
    Option3 = new QRadioButton(QStringLiteral("Random"), dither);
    Option4 = new QRadioButton(QStringLiteral("Average"), dither);
    Option6 = new QRadioButton(QStringLiteral("Bitonal"), dither);
    for (QRadioButton *option : { Option1, Option2, Option3, Option4, Option6 }) {
        ditherLayout->addWidget(option);
        // The slot uses Text1 and HScroll1, which are created only further down. That works
        // because no button is checked during construction; the first toggle comes from
        // showSettings at the end.
        connect(option, &QRadioButton::toggled, this, &frmScannerDialog::updateDitherControls);
    }
    auto *brightRow = new QHBoxLayout;
    brightRow->addWidget(new QLabel(QStringLiteral("Dither Brightness:"), dither));
    HScroll1 = scrollBar(-50, 50, dither);
    Text1 = valueBox(dither);
    brightRow->addWidget(HScroll1);
    brightRow->addWidget(Text1);
    ditherLayout->addLayout(brightRow);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int value) { Text1->setText(QString::number(value)); });
    grid->addWidget(dither, 1, 0);

    auto *saveDither = new QVBoxLayout;
    Check8 = new QCheckBox(QStringLiteral("Save Front Dithering"), this);
    Check9 = new QCheckBox(QStringLiteral("Save Rear Dithering"), this);
    saveDither->addWidget(Check8);
    saveDither->addWidget(Check9);
    grid->addLayout(saveDither, 1, 1);

    // The check box and text box are passed as references to pointers, so each call fills in the
    // two members named at the call and returns the finished group for the grid.
    auto correction = [this](const QString &caption, QCheckBox *&check, QLineEdit *&text, const QString &range) {
        auto *box = new QGroupBox(caption, this);
        auto *row = new QHBoxLayout(box);
        check = new QCheckBox(caption, box);
        text = valueBox(box);
        row->addWidget(check);
        row->addWidget(text);
        row->addWidget(new QLabel(range, box));
        return box;
    };
    grid->addWidget(correction(QStringLiteral("Gamma Correction Front"), Check2, Text3, QStringLiteral("Correction (0..1)")), 2, 0);
    grid->addWidget(correction(QStringLiteral("Gamma Correction Rear"), Check13, Text4, QStringLiteral("Correction (0..1)")), 2, 1);
    grid->addWidget(correction(QStringLiteral("Brightness Correction Front"), Check14, Text5,
                               QStringLiteral("Correction (-100..+100)")), 3, 0);
    grid->addWidget(correction(QStringLiteral("Brightness Correction Rear"), Check15, Text6,
                               QStringLiteral("Correction (-100..+100)")), 3, 1);

    auto *comm = new QGroupBox(QStringLiteral("Comm Parameters"), this);
    auto *commLayout = new QGridLayout(comm);
    Combo1 = new QComboBox(comm);
    // The settings store the position in this list, not the port number: index 0 is COM1 and index
    // 5 is COM6. Reordering the entries would change the meaning of stored settings.
    for (int port = 1; port <= 6; ++port)
        Combo1->addItem(QStringLiteral("COM%1").arg(port));
    Combo2 = new QComboBox(comm);
    // Stored by position as well, so index 1 stands for 19200.
    Combo2->addItems({ QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400") });
    commLayout->addWidget(new QLabel(QStringLiteral("Comm Port:"), comm), 0, 0);
    commLayout->addWidget(Combo1, 0, 1);
    commLayout->addWidget(new QLabel(QStringLiteral("Baud Rate:"), comm), 1, 0);
    commLayout->addWidget(Combo2, 1, 1);
    grid->addWidget(comm, 4, 0);

    auto *stamp = new QGroupBox(QStringLiteral("Stamp Position"), this);
    auto *stampLayout = new QHBoxLayout(stamp);
    HScroll2 = scrollBar(0, 120, stamp);
    Text11 = valueBox(stamp);
    stampLayout->addWidget(HScroll2);
    stampLayout->addWidget(Text11);
    stampLayout->addWidget(new QLabel(QStringLiteral("Stamp position [mm] (0 disabled)"), stamp));
    connect(HScroll2, &QScrollBar::valueChanged, this, [this](int value) { Text11->setText(QString::number(value)); });
    grid->addWidget(stamp, 4, 1);

    auto *timeouts = new QGroupBox(QStringLiteral("Timeouts"), this);
    auto *timeoutLayout = new QGridLayout(timeouts);
    auto timeoutRow = [timeouts, timeoutLayout, this](int row, const QString &caption, QScrollBar *&bar, QLineEdit *&box) {
        bar = scrollBar(0, 3000, timeouts);
        box = valueBox(timeouts);
        timeoutLayout->addWidget(new QLabel(caption, timeouts), row, 0);
        timeoutLayout->addWidget(bar, row, 1);
        timeoutLayout->addWidget(box, row, 2);
        // The lambda below runs long after this call has ended, so it captures a plain copy of the
        // pointer instead of the reference parameter.
        QLineEdit *target = box;
        connect(bar, &QScrollBar::valueChanged, this, [target](int value) { target->setText(tenthsAsSeconds(value)); });
    };
    timeoutRow(0, QStringLiteral("First doc"), sbrFirstDoc, txtFirstDocSec);
    timeoutRow(1, QStringLiteral("Among Docs"), sbrAmongDocs, txtAmongDocsSec);
    timeoutRow(2, QStringLiteral("Withdrawal"), sbrWithDrawal, txtWithdrawalSec);
    timeoutLayout->addWidget(new QLabel(QStringLiteral("Seconds"), timeouts), 3, 2);
    grid->addWidget(timeouts, 5, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *defaults = new QPushButton(QStringLiteral("Defaults"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(defaults);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmScannerDialog::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmScannerDialog::CancelButton_Click);
    connect(defaults, &QPushButton::clicked, this, &frmScannerDialog::DefaultsButton_Click);

    // This has to come last, since it writes to controls from all the groups above.
    showSettings();
}

// Runs at construction and again after Cancel and Defaults, so it has to set each control whatever
// it showed before. The slots it triggers touch only other controls, not the settings being read.
void frmScannerDialog::showSettings()
{
    const ScannerSettings &s = m_scanner.settings();
    Dir1->setText(s.imagesPath);
    Check1->setChecked(s.saveJpeg == 1);
    Check3->setChecked(s.saveTiff == 1);
    Check12->setChecked(s.saveFrontImage == 1);
    Check11->setChecked(s.saveRearImage == 1);
    Check4->setChecked(s.tiffFrontRotation == 1);
    Check5->setChecked(s.tiffRearRotation == 1);
    Check6->setChecked(s.tiffFrontMirroring == 1);
    Check7->setChecked(s.tiffRearMirroring == 1);
    // Methods 1, 2, 3 and 5 have their own button; anything else, such as 0 or 4, falls to
    // Option1. takeSettings maps Option1 to 0, so a 4 shown here becomes 0 on OK.
    switch (s.ditherMethod()) {
    case 1: Option2->setChecked(true); break;
    case 2: Option3->setChecked(true); break;
    case 3: Option4->setChecked(true); break;
    case 5: Option6->setChecked(true); break;
    default: Option1->setChecked(true); break;
    }
    HScroll1->setValue(s.ditherBrightness);
    // The box is written directly because a scroll bar signals only a change. A new bar already
    // stands at 0, so a brightness of 0 would otherwise leave the box empty. The same holds for
    // the stamp position and the three timeouts.
    Text1->setText(QString::number(s.ditherBrightness));
    Check8->setChecked(s.saveFrontDither == 1);
    Check9->setChecked(s.saveRearDither == 1);
    Check2->setChecked(s.gammaFront == 1);
    Text3->setText(s.gammaFrontText);
    Check13->setChecked(s.gammaRear == 1);
    Text4->setText(s.gammaRearText);
    Check14->setChecked(s.brightnessFront == 1);
    Text5->setText(s.brightnessFrontText);
    Check15->setChecked(s.brightnessRear == 1);
    Text6->setText(s.brightnessRearText);
    // An index outside the list leaves the box with no selection. With six ports, a stored 7 gives
    // -1 here, and takeSettings then keeps the 7 instead of replacing it.
    Combo1->setCurrentIndex(s.portIndex >= 0 && s.portIndex < Combo1->count() ? s.portIndex : -1);
    Combo2->setCurrentIndex(s.baudIndex >= 0 && s.baudIndex < Combo2->count() ? s.baudIndex : -1);
    HScroll2->setValue(s.drumPosition);
    Text11->setText(QString::number(s.drumPosition));
    sbrFirstDoc->setValue(s.firstDocTimeout);
    sbrAmongDocs->setValue(s.amongDocsTimeout);
    sbrWithDrawal->setValue(s.withdrawalTimeout);
    txtFirstDocSec->setText(tenthsAsSeconds(s.firstDocTimeout));
    txtAmongDocsSec->setText(tenthsAsSeconds(s.amongDocsTimeout));
    txtWithdrawalSec->setText(tenthsAsSeconds(s.withdrawalTimeout));
    // Called directly because the buttons signal only when their state changes, which does not
    // happen if the same method was already selected.
    updateDitherControls();
}

void frmScannerDialog::takeSettings()
{
    // Starts from a copy of the live settings, so values that have no control here survive when
    // the whole object is handed back below.
    ScannerSettings s = m_scanner.settings();
    s.imagesPath = Dir1->text();
    s.saveJpeg = checkValue(Check1);
    s.saveTiff = checkValue(Check3);
    s.saveFrontImage = checkValue(Check12);
    s.saveRearImage = checkValue(Check11);
    s.tiffFrontRotation = checkValue(Check4);
    s.tiffRearRotation = checkValue(Check5);
    s.tiffFrontMirroring = checkValue(Check6);
    s.tiffRearMirroring = checkValue(Check7);
    // The reverse of the switch in showSettings; both must change together if a method is added.
    // No button checked counts as 0.
    s.selectDither(Option2->isChecked() ? 1 : Option3->isChecked() ? 2 : Option4->isChecked() ? 3 : Option6->isChecked() ? 5 : 0);
    s.ditherBrightness = HScroll1->value();
    s.saveFrontDither = checkValue(Check8);
    s.saveRearDither = checkValue(Check9);
    s.gammaFront = checkValue(Check2);
    // The correction values travel as text in both directions; nothing here converts them to
    // numbers.
    s.gammaFrontText = Text3->text();
    s.gammaRear = checkValue(Check13);
    s.gammaRearText = Text4->text();
    s.brightnessFront = checkValue(Check14);
    s.brightnessFrontText = Text5->text();
    s.brightnessRear = checkValue(Check15);
    s.brightnessRearText = Text6->text();
    // A list with no entry chosen leaves the index as it was.
    if (Combo1->currentIndex() >= 0)
        s.portIndex = Combo1->currentIndex();
    if (Combo2->currentIndex() >= 0)
        s.baudIndex = Combo2->currentIndex();
    s.drumPosition = HScroll2->value();
    s.firstDocTimeout = sbrFirstDoc->value();
    s.amongDocsTimeout = sbrAmongDocs->value();
    s.withdrawalTimeout = sbrWithDrawal->value();
    m_scanner.setSettings(s);
}

// Brightness is locked while Option6 is selected. Only input is blocked: the bar keeps its value,
// and takeSettings still stores it. The state is read from the button itself, so it does not
// matter which of the five sent the signal.
void frmScannerDialog::updateDitherControls()
{
    const bool enabled = !Option6->isChecked();
    Text1->setEnabled(enabled);
    HScroll1->setEnabled(enabled);
}

void frmScannerDialog::OKButton_Click()
{
    // The controls go to the scanner first, so that the save and the apply that follow work with
    // the new values.
    takeSettings();
    m_scanner.SaveScannerSettings(frmScanner::StartUpSection);
    m_scanner.ApplyImageSettings();
    hide();
}

// Reloading is needed even though edits in the controls never reached the scanner, because
// Defaults may already have replaced and applied the live settings.
void frmScannerDialog::CancelButton_Click()
{
    m_scanner.loadSettingsOrDefaults();
    m_scanner.ApplyImageSettings();
    // The dialog is only hidden, so without this the abandoned edits would still be in the
    // controls the next time it is shown.
    showSettings();
    hide();
}

// Leaves the dialog open with the defaults in the controls, where they can still be edited. OK
// then makes them permanent, while Cancel goes back to the stored settings.
void frmScannerDialog::DefaultsButton_Click()
{
    m_scanner.LoadScannerSettings(frmScanner::DummySection);
    m_scanner.ApplyImageSettings();
    showSettings();
}
