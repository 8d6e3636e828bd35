#pragma once

#include "kiosk/maintenance/ScannerStatusLamps.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class frmScanner;

// The scanner's last status word as a row of lamps, one per named flag, so
// that an operator reads a scanner fault at a glance. The word is read each
// time the window becomes active, while the engine runs with the scanner's
// link open; a lamp once lit stays lit until the window is loaded again.
class StatusDecoder : public QWidget
{
    Q_OBJECT

public:
    // engineRunning: the main window's EngineIsRunning.
    StatusDecoder(frmScanner &scanner, std::function<bool()> engineRunning, QWidget *parent = nullptr);

    QLineEdit *Text1 = nullptr;
    QLabel *Label26 = nullptr;
    std::array<QLabel *, ScannerStatusLamps::LampCount> Label {};
    std::array<QLabel *, ScannerStatusLamps::LampCount> Picture {};
    QTimer *Timer1 = nullptr;

    // Lamp n (1 to 25) is lit.
    bool lampLit(int lamp) const;

protected:
    bool event(QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void DecodeStatus(const QString &message);
    void Timer1_Timer();
    void setLamp(int index, bool lit);

    frmScanner &m_scanner;
    std::function<bool()> m_engineRunning;
    std::array<bool, ScannerStatusLamps::LampCount> m_lit {};
};
