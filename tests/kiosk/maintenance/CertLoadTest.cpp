/*
 * Runs the certificate loading window against a temporary certificate store and a temporary folder
 * that plays the diskette. A test lays out the diskette, types the transport key and presses Ok,
 * then compares the store's three files with a snapshot from the setup. Success means new files,
 * kept predecessors and one reboot call; a refusal means an untouched store, a message and a
 * journal line. The refusals are a table of cases, each of which spoils one thing in an otherwise
 * good diskette, drive or answer. The reboot goes to a fake that only records it.
 */
#include "MaintenanceSite.h"

#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/host/CertificateStores.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/LoadingSupport.h"
#include "link_control/CertStore.h"
#include "tools/certs/TestCertificates.h"
#include "tools/certs/TestPackageSigning.h"
#include "tests/support/FakePowerControl.h"
#include "tests/support/FakeRemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using StoreFiles = QMap<QString, QByteArray>;

// The drives as laid out; once `later` is set, every look after the first
// finds it instead: the diskette taken out while the supervisor is asked for it.
class ChangingDrives : public FakeRemovableMedia
{
public:
    // The counter goes up on every call because it is the first operand evaluated. With `later`
    // set, call one sees looks at 0 and returns `list`, and call two sees 1 and returns `later`;
    // without it, `list` is returned each time.
    QList<Drive> drives() const override { return looks++ == 0 || !later ? list : *later; }

    std::optional<QList<Drive>> later;
    // Mutable because drives() is const and still has to count.
    mutable int looks = 0;
};

// A kiosk whose certificate folder holds a working set, and a diskette drive.
class CertLoadTest : public MaintenanceSite
{
protected:
    // The order matters: the environment variable must name the temporary folder before the
    // certificates are created and before CertStore is asked for its paths, and the snapshot can
    // only be taken once the files exist.
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        // The certificates are made by the real clock.
        clock.set(QDateTime::currentDateTime());
        ASSERT_TRUE(store.isValid() && diskette.isValid());
        qputenv("ZARN_CERT_DIR", QFile::encodeName(store.path()));
        QString error;
        ASSERT_TRUE(TestCertificates::create(store.path(), &error)) << error.toStdString();
        before = storeFiles();
        drives.list = { { LoadingSupport::RemovableDrive, diskette.path(), true, 1457664 } };
    }
    void TearDown() override
    {
        // The folder vanishes with the fixture, so the variable must not stay behind for later
        // tests in the same process.
        qunsetenv("ZARN_CERT_DIR");
        MaintenanceSite::TearDown();
    }

    static StoreFiles storeFiles()
    {
        StoreFiles files;
        for (const QString &path : { CertStore::caBundlePath(), CertStore::machineCertPath(), CertStore::machineKeyPath() }) {
            QFile file(path);
            files[QFileInfo(path).fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
        }
        return files;
    }
    // The CA file signed with the site's package signing key, as the bank
    // signs it, unless the options name another key.
    void makeDiskette(TestDisketteOptions options = {})
    {
        // Only an empty key is filled in. A case that names its own signing key keeps it, and that
        // is how a wrongly signed CA gets onto the diskette.
        if (options.caSigningKey.isEmpty())
            options.caSigningKey = TestPackageSigning::privateKeyPath(site.path() + QStringLiteral("Certs"));
        QString error;
        ASSERT_TRUE(TestCertificates::createDiskette(diskette.path(), &error, options)) << error.toStdString();
    }
    frmCertLoad &open() { return SupervisorWindow<frmCertLoad>::show(); }
    // The key typed in, then Ok.
    void load(const QString &key = QStringLiteral("0123456789AB"))
    {
        // Opening again while the window is up is expected to give the same window, so a test may
        // prepare it through open() first, as the key length test does with the focus.
        frmCertLoad &window = open();
        window.txtTransKey->setText(key);
        window.cmdOk->click();
    }
    // Gives an empty string when no box was shown, so a comparison fails with a readable message
    // instead of reading past an empty list.
    QString lastMessage() const { return prompter.boxes.isEmpty() ? QString() : prompter.boxes.last().text; }
    // Journal lines since `start` without the time stamps.
    QStringList journalActions(qsizetype start) const
    {
        QStringList actions;
        for (const QString &line : QString::fromUtf8(journalSince(start)).split(QStringLiteral("\r\n"))) {
            // A stamped line has its first ": " at position 18, so the action starts at 20. Lines
            // without it there are dropped, such as the empty piece after the last line break. A
            // later ": " inside the action does no harm, since only the first is looked for.
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon == 18)
                actions << line.mid(colon + 2);
        }
        return actions;
    }
    // Equal contents alone would not show a replacement that was made and then undone, so the kept
    // copy of the key must be absent as well, and no restart may have been asked for.
    void expectStoreUnchanged()
    {
        EXPECT_EQ(storeFiles(), before);
        EXPECT_FALSE(QFile::exists(CertStore::previousPath(CertStore::machineKeyPath())));
        EXPECT_TRUE(power.calls.isEmpty());
    }

    QTemporaryDir store;
    QTemporaryDir diskette;
    // Taken at the end of SetUp; a test that damages the store on purpose has to take it again.
    StoreFiles before;
    ChangingDrives drives;
    FakePowerControl power;
};

// The parameter tells whether the engine runs when the loading begins.
class CertLoadSuccessTest : public CertLoadTest, public ::testing::WithParamInterface<bool>
{
};

// From the report menu through the panel to the restart, with the engine
// running or stopped.
TEST_P(CertLoadSuccessTest, AValidDisketteReplacesTheStoreAndRestarts)
{
    const bool engineRunning = GetParam();
    host.engineRunning = engineRunning;
    makeDiskette();
    // Unrecognised files on the diskette are let be.
    QFile other(QDir(diskette.path()).filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Set before the click below, since the test goes on to use the access panel straight away and
    // enters no second supervisor.
    ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), QStringLiteral("N")));
    openOtherFunctions()->cmdAccessDualCtrlOp_Click();
    // Path and size are noted beforehand because the journal is closed by the end when the engine
    // was running, and the file must then be read by its path.
    const QString journalPath = CurrentJournalPath();
    const qsizetype start = journal().size();
    SupervisorWindow<AccessControl>::current()->cmdLoadCert->click();
    load();

    EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") });
    const StoreFiles after = storeFiles();
    EXPECT_NE(after, before);
    // Walks the old snapshot, so each replaced file must be found under its previous path with its
    // old bytes.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile previous(CertStore::previousPath(QDir(store.path()).filePath(it.key())));
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_EQ(previous.readAll(), it.value()) << "kept for going back: " << it.key().toStdString();
    }
    // The owner's bits are left out of the mask. An empty result therefore means that nobody but
    // the owner can read, write or run the private key file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(CertStore::machineKeyPath()) & others, QFileDevice::Permissions());
    qint16 days = 0;
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("MIV0001"), days));
    EXPECT_GE(days, 824);
    // The new CA joins the bundle; the CA that the hosts' certificates come from stays.
    EXPECT_TRUE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Kelv MIV CA"), days));
    EXPECT_TRUE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Zarn Test CA"), days));

    // Guards the index of the last box but one below. The question about the diskette must come
    // directly before the closing message.
    ASSERT_GE(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[prompter.boxes.size() - 2].text,
              QStringLiteral("Please ensure that the certificate diskette is inserted. Ready?"));
    EXPECT_EQ(lastMessage(), QStringLiteral("The certificate loading compeleted.\r\nPlease remove the certificate "
                                            "diskette from the floppy drive.\r\nPress OK to restart the system now."));
    QFile journalFile(journalPath);
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    const QByteArray written = journalFile.readAll().mid(start);
    QStringList actions;
    // Splits as journalActions() does, but on bytes read from the file noted earlier: 18
    // characters of stamp and 2 of separator put the action at 20.
    for (const QString &line : QString::fromUtf8(written).split(QStringLiteral("\r\n")))
        if (line.indexOf(QStringLiteral(": ")) == 18)
            actions << line.mid(20);
    EXPECT_EQ(actions,
              QStringList({ QStringLiteral("PERFORM CERTIFICATE LOADING"),
                            QStringLiteral("CERTIFICATE LOADING - Certificate loading was finished successfully."),
                            QStringLiteral("CERTIFICATE LOADING - The machine is rebooting for the new certificates "
                                           "to take effect.") }));
    // The transport key opens the private key file, so it may appear neither in the journal nor in
    // the log.
    EXPECT_FALSE(written.contains("0123456789AB"));
    EXPECT_FALSE(log.contains(QStringLiteral("0123456789AB")));

    EXPECT_EQ(host.calls.contains(QStringLiteral("StopEngine")), engineRunning);
    // The database is closed before the restart.
    EXPECT_FALSE(gSettings.DBConn);
    // Opened afresh from the file, since the program's own connection is gone by now. This also
    // shows that the event was really stored before the restart.
    Database stored;
    ASSERT_TRUE(stored.openAsStored(site.databaseFile()));
    EXPECT_EQ(stored.query(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '999' AND SEVE_LEVEL = 'I'"))
                  .field(0)
                  .toInt(),
              engineRunning ? 1 : 0);
    EXPECT_EQ(IsJournalOpen(), !engineRunning);
    // Windows closed with deleteLater() live on until their deferred delete is handled. No event
    // loop runs here, so it is handled by hand; otherwise current() could still find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SupervisorWindow<frmCertLoad>::current(), nullptr);
    EXPECT_EQ(SupervisorWindow<AccessControl>::current(), nullptr);
    EXPECT_EQ(frmSystemConfig::current(), nullptr);
    // The menu may be destroyed or merely hidden; either will do.
    EXPECT_FALSE(reportMenu && reportMenu->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engine, CertLoadSuccessTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Gives the two runs readable names in place of the indexes 0 and 1.
                             return std::string(info.param ? "Running" : "Stopped");
                         });

// Diskettes and answers that end the loading: the supervisor is told, the
// journal says why, and the store is exactly as it was.
struct RefusedCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    // Takes the base fixture because CertLoadRefusedTest is declared further down and itself needs
    // this type as its parameter. The cases cast down, which holds because the only caller passes
    // a CertLoadRefusedTest.
    std::function<void(CertLoadTest &)> prepare; // lays out the diskette and the drives
    QString message; // the last message box begins so
    QString journal; // the last journal action
};

// GoogleTest finds this by the argument's type and prints the name in its reports; without it the
// structure would be shown as raw bytes.
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// The table's lambdas are not members and cannot reach the protected parts of the fixture, so this
// class offers public ways to the diskette, the drives and the prompter's answers.
class CertLoadRefusedTest : public CertLoadTest, public ::testing::WithParamInterface<RefusedCase>
{
public:
    void diskette_(const TestDisketteOptions &options = {}) { makeDiskette(options); }
    void writeOnDiskette(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(diskette.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ChangingDrives &media() { return drives; }
    RecordingPrompter &answers() { return prompter; }
    // A key pair that is not the site's.
    QString otherSigningKey()
    {
        // Made only when a case asks for it, in a folder of its own, so the site's key pair stays
        // as it is.
        EXPECT_TRUE(otherKeys.isValid() && TestPackageSigning::create(otherKeys.path()));
        return TestPackageSigning::privateKeyPath(otherKeys.path());
    }
    // A member and not a local, because the path handed out is read later, when the diskette is
    // signed.
    QTemporaryDir otherKeys;
    QString disketteFile(const QString &name) const { return QDir(diskette.path()).filePath(name); }
};

// The cases append the expected cause, or nothing when the cause is left open. The journal line
// has no such ending, so there only the general failure is compared.
const QString NotSuccessful = QStringLiteral("The certificate loading was not successful.\r\nError Description: ");
const QString NotSuccessfulJournal
    = QStringLiteral("CERTIFICATE LOADING - The certificate loading was not successful.");
const QString InvalidFiles = QStringLiteral("Invalid files in the certificate diskette.\r\nPlease check.");
const QString InvalidFilesJournal = QStringLiteral("CERTIFICATE LOADING - Invalid files in the certificate diskette.");

TEST_P(CertLoadRefusedTest, LeavesTheStoreAsItWas)
{
    const RefusedCase c = GetParam();
    c.prepare(*this);
    // Taken after prepare() and before load(), so the last action belongs to the loading.
    const qsizetype start = journal().size();
    load();
    expectStoreUnchanged();
    EXPECT_TRUE(lastMessage().startsWith(c.message)) << lastMessage().toStdString();
    const QStringList actions = journalActions(start);
    // last() on an empty list is not allowed, so a loading that wrote nothing stops the test here.
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_TRUE(actions.last().startsWith(c.journal)) << actions.last().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("0123456789AB")));
}

INSTANTIATE_TEST_SUITE_P(
    Diskettes, CertLoadRefusedTest,
    ::testing::Values(
        RefusedCase { "WrongTransportKey",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          // Sixteen characters against the twelve that load() types. Both lengths
                          // are within 8 to 16, so the length check lets the typed key pass and
                          // the refusal must come from opening the file.
                          options.transportKey = "FEDCBA9876543210";
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      QStringLiteral("Invalid transportation key, please check."),
                      QStringLiteral("CERTIFICATE LOADING - INVALID TRANSPORTATION KEY.") },
        RefusedCase { "AnotherMachinesCertificate",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          // Only the subject is changed. The file keeps its usual name and is
                          // picked for machine 0001, so the certificate's content has to give it
                          // away.
                          options.clientSubject = QStringLiteral("MIV0002");
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      NotSuccessful + QStringLiteral("The client certificate is not for machine 0001"),
                      NotSuccessfulJournal },
        RefusedCase { "AnExpiredCertificate",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          // A negative validity puts the end before the present, and SetUp has set
                          // the program's clock to the real time by which the certificate is made.
                          options.clientValidDays = -2;
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      NotSuccessful + QStringLiteral("The client certificate has expired"), NotSuccessfulJournal },
        RefusedCase { "ACertificateOfAnotherCa",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          options.clientFromOtherCa = true;
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      NotSuccessful + QStringLiteral("The client certificate does not chain to the CA certificate"),
                      NotSuccessfulJournal },
        RefusedCase { "ACaFileThatIsNoCa",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          options.caIsCa = false;
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      NotSuccessful + QStringLiteral("The CA certificate file holds no CA certificate"),
                      NotSuccessfulJournal },
        // The CA becomes the trust anchor of both hosts: the diskette cannot
        // vouch for itself, the bank's signature must.
        RefusedCase { "ACaWithoutTheBanksSignature",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          // The signature lies in a file of its own beside the certificate, so it
                          // can be taken away while the certificate stays intact.
                          ASSERT_TRUE(QFile::remove(test.disketteFile(QStringLiteral("kelv_miv_ca.crt.sig"))));
                      },
                      NotSuccessful + QStringLiteral("The CA certificate file is not signed by the bank"),
                      NotSuccessfulJournal },
        RefusedCase { "ACaSignedWithAnotherKey",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          TestDisketteOptions options;
                          // The key is not empty, so makeDiskette() does not replace it with the
                          // site's. The signature is well formed but belongs to a key the kiosk
                          // does not hold.
                          options.caSigningKey = test.otherSigningKey();
                          test.diskette_(options);
                      },
                      NotSuccessful + QStringLiteral("The CA certificate file is not signed by the bank"),
                      NotSuccessfulJournal },
        RefusedCase { "ACaChangedAfterItWasSigned",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          QFile ca(test.disketteFile(QStringLiteral("kelv_miv_ca.crt")));
                          ASSERT_TRUE(ca.open(QIODevice::Append));
                          // One added byte is enough: the signature covers the file's bytes and
                          // not just the certificate in them.
                          ca.write("\n");
                      },
                      NotSuccessful + QStringLiteral("The CA certificate file is not signed by the bank"),
                      NotSuccessfulJournal },
        RefusedCase { "TwoCaFiles",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          // The copy bears another name that is also accepted for a CA file. With
                          // two candidates the loading must refuse and not choose one.
                          ASSERT_TRUE(QFile::copy(test.disketteFile(QStringLiteral("kelv_miv_ca.crt")),
                                                  test.disketteFile(QStringLiteral("kelv_sarv_ca.crt"))));
                      },
                      InvalidFiles, InvalidFilesJournal },
        RefusedCase { "TwoClientFiles",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          // Both names begin with the machine's name, in different case and with
                          // different endings, and both count as files for this machine.
                          ASSERT_TRUE(QFile::copy(test.disketteFile(QStringLiteral("miv0001.p12")),
                                                  test.disketteFile(QStringLiteral("MIV0001-old.p12"))));
                      },
                      InvalidFiles, InvalidFilesJournal },
        RefusedCase { "OnlyAnotherMachinesFile",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          // Begins with miv0001, but another digit follows: the name must not be
                          // taken for machine 0001 by its beginning alone, while "MIV0001-old"
                          // above is.
                          options.clientFileName = QStringLiteral("miv00012.p12");
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      InvalidFiles, InvalidFilesJournal },
        RefusedCase { "ACaNameInCapitals",
                      [](CertLoadTest &t) {
                          TestDisketteOptions options;
                          // Unlike the client file's name, the CA file's name is compared with
                          // regard to case, so this diskette counts as having no CA file.
                          options.caFileName = QStringLiteral("KELV_MIV_CA.crt");
                          static_cast<CertLoadRefusedTest &>(t).diskette_(options);
                      },
                      InvalidFiles, InvalidFilesJournal },
        RefusedCase { "AClientFileThatIsALink",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          TestDisketteOptions options;
                          // The real file gets a name that is not looked for, which leaves the
                          // link as the only candidate. Its target is a good certificate, so being
                          // a link is the sole reason to refuse it.
                          options.clientFileName = QStringLiteral("elsewhere.p12");
                          test.diskette_(options);
                          ASSERT_TRUE(QFile::link(test.disketteFile(QStringLiteral("elsewhere.p12")),
                                                  test.disketteFile(QStringLiteral("miv0001.p12"))));
                      },
                      InvalidFiles, InvalidFilesJournal },
        RefusedCase { "AnOversizedClientFile",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          TestDisketteOptions options;
                          // Moves the good file to a name that is not looked for and so leaves
                          // miv0001.p12 free for the spoilt one.
                          options.clientFileName = QStringLiteral("unused.p12");
                          test.diskette_(options);
                          // 100 * 1024 is 102400 bytes. Only the general failure text is expected,
                          // so the case does not say which check catches the file.
                          test.writeOnDiskette(QStringLiteral("miv0001.p12"), QByteArray(100 * 1024, 'x'));
                      },
                      NotSuccessful, NotSuccessfulJournal },
        RefusedCase { "AClientFileOfNoFormat",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          TestDisketteOptions options;
                          options.clientFileName = QStringLiteral("unused.p12");
                          test.diskette_(options);
                          test.writeOnDiskette(QStringLiteral("miv0001.p12"), QByteArray("not a certificate"));
                      },
                      NotSuccessful + QStringLiteral("The client certificate file cannot be read."),
                      NotSuccessfulJournal },
        RefusedCase { "NoDiskette",
                      [](CertLoadTest &t) { static_cast<CertLoadRefusedTest &>(t).media().list.clear(); },
                      QStringLiteral("No certificate loading floppy diskette found.\r\n"),
                      QStringLiteral("CERTIFICATE LOADING - No certificate loading floppy diskette found.") },
        RefusedCase { "ADriveThatIsNotReady",
                      [](CertLoadTest &t) {
                          // The drive is there but has no medium; the supervisor gets the same
                          // message as with no drive at all.
                          static_cast<CertLoadRefusedTest &>(t).media().list = { { LoadingSupport::RemovableDrive, QString(), false, 0 } };
                      },
                      QStringLiteral("No certificate loading floppy diskette found.\r\n"),
                      QStringLiteral("CERTIFICATE LOADING - No certificate loading floppy diskette found.") },
        RefusedCase { "ADriveStillNotReadyAtOk",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          // The first look finds the good diskette, so the question is asked; the
                          // look after Ok finds the drive not ready. This leads to a message of
                          // its own, different from that of a drive that was never ready.
                          test.media().later = QList<RemovableMedia::Drive> {
                              { LoadingSupport::RemovableDrive, QString(), false, 0 }
                          };
                          test.answers().answers << Prompter::Ok;
                      },
                      QStringLiteral("Invalid certificate diskette or floppy drive not ready, please check.\r\n"
                                     "Use another certificate diskette if any."),
                      QStringLiteral("CERTIFICATE LOADING - Invalid certificate diskette or floppy drive not "
                                     "ready.") },
        RefusedCase { "CancelAtTheDiskettesQuestion",
                      [](CertLoadTest &t) {
                          auto &test = static_cast<CertLoadRefusedTest &>(t);
                          test.diskette_();
                          // The diskette is good, so the answer alone ends the loading. Answers
                          // are queued before load(), since the question comes up inside the click
                          // on Ok.
                          test.answers().answers << Prompter::Cancel;
                      },
                      QStringLiteral("Certificate loading has been aborted."),
                      QStringLiteral("CERTIFICATE LOADING - Certificate loading has been aborted.") }),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The machine's name in the file name is compared without regard to case.
TEST_F(CertLoadTest, AClientFileNamedInCapitalsIsTaken)
{
    // The same name in small letters is what the other tests load; the counterpart for the CA
    // file, where capitals are refused, is in the table above.
    makeDiskette({ .clientFileName = QStringLiteral("MIV0001.p12") });
    load();
    EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") }) << lastMessage().toStdString();
    EXPECT_NE(storeFiles(), before);
    qint16 days = 0;
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("MIV0001"), days));
}

// Client files written by older tools (RC2-40) open with the transport key.
TEST_F(CertLoadTest, ALegacyClientFileIsLoaded)
{
    makeDiskette({ .legacyClientFile = true });
    load();
    EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") }) << lastMessage().toStdString();
    qint16 days = 0;
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("MIV0001"), days));
}

TEST_F(CertLoadTest, TheKeyMustBeEightToSixteenCharacters)
{
    struct Case
    {
        QString key;
        QString message; // empty: the key is taken
    };
    const QString tooShort
        = QStringLiteral("Transportation key length must be between 8 and 16 characters.\r\nPlease try again.");
    // The bounds from both sides, counted after trimming: "  1234567  " has 11 characters as typed
    // but 7 that count, so it is too short. Blanks alone count as no key, and 8 and 16 are both
    // still taken.
    const Case cases[] = {
        { QString(), QStringLiteral("No transportation key entered.\r\nPlease enter a valid transportation key.") },
        { QStringLiteral("   "), QStringLiteral("No transportation key entered.\r\nPlease enter a valid transportation key.") },
        { QStringLiteral("1234567"), tooShort },
        { QStringLiteral("  1234567  "), tooShort },
        { QStringLiteral("12345678"), QString() },
        { QStringLiteral("1234567890ABCDEF"), QString() },
    };
    for (const Case &c : cases) {
        // The diskette is made anew with the trimmed key, so the two accepted keys also open the
        // client file and the loading can run through to the restart.
        makeDiskette({ .transportKey = c.key.trimmed().toLatin1() });
        // Boxes and calls pile up over the fixture's life; cleared here, they belong to this key
        // alone and the count of one box below holds.
        prompter.boxes.clear();
        power.calls.clear();
        // The focus elsewhere before Ok, so that only the refusal gives it back.
        open().cmdClose->setFocus();
        load(c.key);
        if (c.message.isEmpty()) {
            EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") }) << c.key.toStdString();
        } else {
            EXPECT_EQ(lastMessage(), c.message) << c.key.toStdString();
            EXPECT_EQ(prompter.boxes.size(), 1);
            ASSERT_NE(SupervisorWindow<frmCertLoad>::current(), nullptr) << "the window stays for another try";
            frmCertLoad *window = SupervisorWindow<frmCertLoad>::current();
            EXPECT_EQ(window->focusWidget(), window->txtTransKey) << c.key.toStdString();
        }
        // Each key starts with a new window. After a successful loading there may be none left,
        // and deleting null is harmless.
        delete SupervisorWindow<frmCertLoad>::current();
    }
}

TEST_F(CertLoadTest, TheKeypadTypesAMaskedKeyOfSixteenAtMost)
{
    frmCertLoad &window = open();
    EXPECT_EQ(window.txtTransKey->echoMode(), QLineEdit::Password);
    // Twenty clicks give the digits 0 to F and then 0 to 3 again. The first sixteen fill the field
    // and the last four must be dropped, not push out earlier ones.
    for (int i = 0; i < 20; ++i)
        window.cmdNumPad_Click(i % 16);
    EXPECT_EQ(window.txtTransKey->text(), QStringLiteral("0123456789ABCDEF"));
    window.cmdNumPad_Click(16); // a blank key types nothing here
    EXPECT_EQ(window.txtTransKey->text().size(), 16);
    window.cmdNumPad_Click(OnScreenKeypad::ClearKey);
    EXPECT_EQ(window.txtTransKey->text(), QString());
    // ENTER is Ok: an empty key is refused.
    window.cmdNumPad_Click(OnScreenKeypad::EnterKey);
    EXPECT_EQ(lastMessage(), QStringLiteral("No transportation key entered.\r\nPlease enter a valid transportation key."));
}

// The store cannot take the new key file: the files already replaced go back.
TEST_F(CertLoadTest, AStoreThatFailsPartWayIsPutBack)
{
    makeDiskette();
    ASSERT_TRUE(QFile::remove(CertStore::machineKeyPath()));
    // A folder with something in it now stands where the key file belongs, and a file cannot be
    // moved over it. The failure thus comes at the key, while the CA bundle and the machine
    // certificate can still be written.
    ASSERT_TRUE(QDir().mkpath(QDir(CertStore::machineKeyPath()).filePath(QStringLiteral("in-the-way"))));
    before = storeFiles();
    load();
    EXPECT_EQ(storeFiles(), before);
    EXPECT_TRUE(power.calls.isEmpty());
    EXPECT_TRUE(lastMessage().startsWith(NotSuccessful)) << lastMessage().toStdString();
    // New files are expected to be prepared under the ending ".new"; none may be left over after
    // the failure.
    for (const QString &path : { CertStore::caBundlePath(), CertStore::machineCertPath(), CertStore::machineKeyPath() })
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new"))) << path.toStdString();
}

TEST_F(CertLoadTest, ValidateCertFindsByTheSubjectAndGivesTheDaysLeft)
{
    // Starts at a value other than 0 so that the result shows the function set it to 0 on failure
    // and did not merely leave it alone.
    qint16 days = 99;
    EXPECT_FALSE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("SARV"), days));
    EXPECT_EQ(days, 0);
    days = 99;
    // An unknown store name is reported like a certificate that was not found, with false and 0
    // days; only the log tells the two apart.
    EXPECT_FALSE(ValidateCert(1, QStringLiteral("Other"), QStringLiteral("MIV"), days));
    EXPECT_EQ(days, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("No certificate store \"Other\".")));
    // The subject is matched without regard to case, and a part of it is enough, as the search for
    // "MIV" below shows.
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("miv kiosk"), days));
    EXPECT_GE(days, 824);
    clock.set(QDateTime::currentDateTime().addDays(830));
    // An expired certificate is still found and gives true. Expiry shows only in the negative
    // number of days, so a caller has to look at both.
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("MIV"), days));
    EXPECT_LT(days, 0);
}

} // namespace
