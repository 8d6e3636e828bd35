#pragma once

#include "kiosk/maintenance/LoadingSupport.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QString>
#include <QWidget>

#include <optional>

class OnScreenKeypad;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Certificate loading: the supervisor types the transport key, the
// certificate diskette's CA certificate and the machine's client certificate
// are checked, put into the certificate folder and the machine restarts so
// that the links take them. The files in place are replaced only when
// everything on the diskette has passed its checks, and then all together
// (CertStore::install). The start-up's expiry check of the stores,
// ValidateCert, is in CertificateStores.h.
class frmCertLoad : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinKeyLength = 8;
    static constexpr int MaxKeyLength = 16;

    explicit frmCertLoad(QWidget *parent = nullptr);

    QGroupBox *fraTransKey = nullptr;
    // Shows "*" for every character; never logged or journaled.
    QLineEdit *txtTransKey = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;
    QProgressBar *pgbStatus = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdClose = nullptr;

    void cmdNumPad_Click(int Index);
    void cmdOk_Click();
    void cmdClose_Click();

private:
    void Form_Load();
    void StartLoad();
    // From the diskette's check on: false when the loading ended without a restart.
    bool loadFromDiskette(const QString &key);
    void setBusy(bool busy);
    // The end of a loading that failed: the window as it was, then closed.
    void endFailedLoad();
    void progress(int value);

    std::optional<BusyCursor> m_busy;
};
