#pragma once

#include <QWidget>

class MaintenanceHost;
class QGroupBox;
class QLabel;
class QPushButton;
class QSerialPort;
class frmScanner;

// Sends the cheque scanner its jammed cheque removal command. While the
// scanner's link is open the command goes through it; otherwise the window
// opens the scanner's serial port itself, which works only while nobody else
// holds that port, and keeps it until it closes. Like the other windows that
// drive the engine's devices, it sends nothing while the engine runs.
class JammedChqRemoval : public QWidget
{
    Q_OBJECT

public:
    // The scanner's removal command, five characters in all.
    static inline const QByteArray RemoveCommand = QByteArrayLiteral("@/F\r\n");

    JammedChqRemoval(MaintenanceHost &host, frmScanner &scanner, QWidget *parent = nullptr);
    explicit JammedChqRemoval(MaintenanceHost &host, QWidget *parent = nullptr);
    ~JammedChqRemoval() override;

    QLabel *lblHeading = nullptr;
    QGroupBox *fraJamCheque = nullptr;
    QPushButton *cmdRemove = nullptr;
    QLabel *lblMsg = nullptr;
    QGroupBox *fraButtons = nullptr;
    QPushButton *cmdClose = nullptr;
    // The window's own line to the scanner; null while the link is used.
    QSerialPort *MSComm1 = nullptr;

    // The device file of the scanner's serial port: the scanner's own device
    // setting, else COM("DAV Port" + 1), "DAV Port" being 1 when missing.
    static QString scannerPortDevice();

    void cmdRemove_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void JammedChqRemoval_Form_Load();
    void openPort();
    void closePort();
    void showNotWorking();

    MaintenanceHost &m_host;
    frmScanner &m_scanner;
};
