#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class InstallationPackage;
class OnScreenKeypad;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTemporaryDir;

// Loads a new set of advertisement files from a signed advertisement package
// on a CD or in the download folder: the supervisor types the package's
// transaction key; the window checks the package's signature and key, moves
// the present advertisements aside, extracts the package's archive into the
// advertisement folder, puts the old files back when that fails, and empties
// the advertisement sequence PROMO_SEQ after a success, for the supervisor to
// define anew. Every outcome closes the window.
class frmLoadMiv : public QWidget
{
    Q_OBJECT

public:
    explicit frmLoadMiv(QWidget *parent = nullptr);
    ~frmLoadMiv() override;

    QLabel *lblMsg = nullptr;
    QGroupBox *fraEnterTransKey = nullptr;
    QLineEdit *txtTransKey = nullptr;
    OnScreenKeypad *fraKeyPad = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdClose = nullptr;

    void cmdOk_Click();
    void cmdClose_Click();
    void cmdNumPad_Click(int Index);
    QString GetPassFile(const QString &ZFile);

private:
    enum class Outcome { Stopped, Loaded, Failed };

    void createControls();
    void Form_Load();
    // Steps from finding the package to the clean-up; the key is checked.
    void LoadAdvertising(const QString &key);
    // The package on a CD, else in the download folder; "" after a refusal.
    QString findPackage();
    // Moves the advertisement folder aside (AdvertisementBackup) for the new
    // files; false when it is missing (then made) or cannot be moved.
    bool BackupAdvertisements();
    // The new files are in place: the sequence empties and the backup of
    // the old ones goes, and the supervisor is told whether all of it did.
    void KeepNewAdvertisements();
    // Tells the failure and puts the old advertisements back.
    void loadingFailed();
    // Puts the old advertisements back; a backup that cannot be put back is
    // kept and told.
    void RollBack();
    void tellBackupKept(const QString &problem);
    void CleanUp();
    void setMessage(const QString &text);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<InstallationPackage> m_package;
    // Where the package was found, and whether that was the download folder.
    QString m_packagePath;
    bool m_fromDownloadFolder = false;
};
