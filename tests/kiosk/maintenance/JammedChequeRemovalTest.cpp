/*
 * Checks the window that frees a jammed cheque on both of its ways to the scanner: through
 * frmScanner's open link, with a simulator at the other end, and through a serial port the window
 * opens itself, with a pseudo terminal in its place. Port settings and device names have to be
 * stored before the window opens, since it chooses and opens its port while loading. A successful
 * press sends one command, writes one journal line and shows "Completed."; a refused press does
 * none of these and shows a box.
 */
#include "MaintenanceSite.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/NamedValues.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/scanner/ScannerSimulator.h"
#include "sim/serial/PseudoTerminal.h"

#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>

#include <memory>

namespace {

// Upper limit for waiting on device traffic; a wait ends earlier when its condition is met.
constexpr int JamBound = 5000;

class JammedChequeRemovalTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        // The window drives the scanner only while the engine is stopped.
        host.engineRunning = false;
        scanner = std::make_unique<frmScanner>();
    }
    void TearDown() override
    {
        // The window holds a reference to the scanner, so it is destroyed first. The port
        // assignments live outside the fixture and would reach the next test if they were not
        // forgotten here.
        window.reset();
        scanner.reset();
        ComPorts::forget(2);
        ComPorts::forget(5);
        MaintenanceSite::TearDown();
    }

    // The stored value is an index that starts at zero: "4" means serial port 5.
    void setDavPort(const QString &value)
    {
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::StartUpSection, QStringLiteral("DAV Port"), value);
    }
    JammedChqRemoval &open()
    {
        window = std::make_unique<JammedChqRemoval>(host, *scanner);
        window->show();
        return *window;
    }
    // Counts the removal entries written since the given journal size, line end included.
    qsizetype removalLines(qsizetype start) const
    {
        return journalSince(start).count("PERFORM JAMMED CHEQUE REMOVAL\r\n");
    }

    std::unique_ptr<frmScanner> scanner;
    std::unique_ptr<JammedChqRemoval> window;
};

TEST_F(JammedChequeRemovalTest, ThroughTheOpenLinkEachPressSendsTheCommandOnce)
{
    ScannerSimulator simulator;
    ASSERT_TRUE(simulator.listen());
    // The simulator's port number is read after listen(), and the address must be stored before
    // init(), which opens the link with it.
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                  QStringLiteral("127.0.0.1:%1").arg(simulator.port()));
    ASSERT_TRUE(scanner->init(true));
    // Counts from here on, so the two signals expected at the end stand for the two presses.
    QSignalSpy ready(scanner.get(), &frmScanner::MACHOK);

    const qsizetype before = journal().size();
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Jammed Cheque Removal"));
    EXPECT_EQ(window->MSComm1, nullptr) << "the link is the way to the scanner";
    EXPECT_TRUE(window->lblMsg->text().isEmpty());
    window->cmdRemove->click();
    window->cmdRemove->click();

    // The commands travel through a socket and arrive some time after the clicks, so the test
    // waits for both before it compares them.
    ASSERT_TRUE(waitUntil([&] { return simulator.rawCommands().size() == 2; }, JamBound));
    EXPECT_EQ(simulator.rawCommands(), (QStringList { QStringLiteral("@/F\r\n"), QStringLiteral("@/F\r\n") }));
    EXPECT_EQ(removalLines(before), 2);
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("Completed."));
    // The scanner, freed, reports itself ready again.
    EXPECT_TRUE(waitUntil([&] { return ready.count() == 2; }, JamBound));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(JammedChequeRemovalTest, WithTheLinkClosedTheWindowOpensTheScannersPort)
{
    // No "DAV Port" stored: port index 1, the second serial port.
    PseudoTerminal line;
    ASSERT_TRUE(line.open()) << line.errorString().toStdString();
    ComPorts::setDevice(2, line.slavePath());
    EXPECT_EQ(JammedChqRemoval::scannerPortDevice(), line.slavePath());

    const qsizetype before = journal().size();
    open();
    ASSERT_TRUE(window->MSComm1);
    EXPECT_TRUE(window->MSComm1->isOpen());
    EXPECT_TRUE(window->cmdRemove->isEnabled());
    window->cmdRemove->click();

    QByteArray received;
    // The command has five bytes: three characters, a carriage return and a line feed. They may
    // arrive in pieces, so each read is appended to what came before.
    ASSERT_TRUE(waitUntil([&] {
        received += line.readAll();
        return received.size() >= 5;
    }, JamBound));
    // Waits a little longer after the fifth byte, so that a command sent twice would be seen.
    waitFor(50);
    received += line.readAll();
    EXPECT_EQ(received, QByteArray("@/F\r\n"));
    EXPECT_EQ(removalLines(before), 1);
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("Completed."));

    // Closing releases the port for the scanner's own link.
    window->cmdClose->click();
    EXPECT_FALSE(window->MSComm1->isOpen());
    // QSerialPort opens a port for exclusive use, so a second object can open it only once the
    // window has let go.
    QSerialPort again(line.slavePath());
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
}

TEST_F(JammedChequeRemovalTest, TheStoredPortSettingChoosesThePort)
{
    setDavPort(QStringLiteral("4"));
    ComPorts::setDevice(5, QStringLiteral("/dev/zarn-test-com5"));
    EXPECT_EQ(JammedChqRemoval::scannerPortDevice(), QStringLiteral("/dev/zarn-test-com5"));
    // The scanner's own device setting, when there is one, is the port.
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Serial device"),
                                  QStringLiteral("/dev/zarn-test-scanner"));
    // The index "4" is still stored at this point, so the device setting takes precedence over it.
    EXPECT_EQ(JammedChqRemoval::scannerPortDevice(), QStringLiteral("/dev/zarn-test-scanner"));
}

TEST_F(JammedChequeRemovalTest, APortHeldByAnotherUserIsLoggedAndRemoveSendsNothing)
{
    PseudoTerminal line;
    ASSERT_TRUE(line.open()) << line.errorString().toStdString();
    ComPorts::setDevice(2, line.slavePath());
    // Takes the port before the window does, which makes the window's own attempt to open it fail.
    QSerialPort holder(line.slavePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();

    const qsizetype before = journal().size();
    open();
    EXPECT_TRUE(log.contains(QStringLiteral("JammedChqRemoval_Form_Load")));
    EXPECT_TRUE(prompter.boxes.isEmpty()) << "the error entry only";
    // The button stays enabled without a port; the press itself then reports the problem.
    EXPECT_TRUE(window->cmdRemove->isEnabled());

    window->cmdRemove->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Zarn Error"));
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("Zarn is not working.\r\nThe Zarn may have some problem. Please check."));
    EXPECT_EQ(removalLines(before), 0);
    EXPECT_TRUE(window->lblMsg->text().isEmpty());
    // Allows time for bytes that must not come; reading at once could miss a late one.
    waitFor(50);
    EXPECT_TRUE(line.readAll().isEmpty());
}

TEST_F(JammedChequeRemovalTest, AMalformedPortSettingIsLoggedAndTheWindowStays)
{
    // The text is not a number, so no port can be derived from it. The error is logged during
    // loading and the window stays open without a port.
    setDavPort(QStringLiteral("two"));
    open();
    EXPECT_TRUE(log.contains(QStringLiteral("JammedChqRemoval_Form_Load")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->MSComm1, nullptr);
}

TEST_F(JammedChequeRemovalTest, ThePanelsButtonOpensTheWindow)
{
    ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), QStringLiteral("N")));
    host.engineRunning = false;
    PseudoTerminal line;
    ASSERT_TRUE(line.open());
    ComPorts::setDevice(2, line.slavePath());
    auto panel = std::make_unique<AccessControl>(host);
    panel->show();
    panel->cmdJammedChq->click();
    // This window was opened by the panel and is not the fixture's own, so it is reached through
    // SupervisorWindow.
    ASSERT_NE(SupervisorWindow<JammedChqRemoval>::current(), nullptr);
    EXPECT_TRUE(SupervisorWindow<JammedChqRemoval>::current()->isVisible());
}

// The window drives the scanner itself: a Remove while the engine runs (a
// customer perhaps at the kiosk) sends nothing, and the window goes when the
// menus close, port and all.
TEST_F(JammedChequeRemovalTest, TheWindowSendsNothingWhileTheEngineRunsAndClosesWithTheMenus)
{
    ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), QStringLiteral("N")));
    host.engineRunning = false;
    PseudoTerminal line;
    ASSERT_TRUE(line.open());
    ComPorts::setDevice(2, line.slavePath());
    openOtherFunctions()->cmdAccessDualCtrlOp_Click();
    SupervisorWindow<AccessControl>::current()->cmdJammedChq->click();
    // A QPointer becomes null when its object is destroyed, which lets the test check at the end
    // that the window is gone.
    QPointer<JammedChqRemoval> jam = SupervisorWindow<JammedChqRemoval>::current();
    ASSERT_TRUE(jam);
    ASSERT_TRUE(jam->MSComm1 && jam->MSComm1->isOpen());

    // The engine starts only after the window has opened its port, so the refusal must come from a
    // check made at the press and not just at opening.
    host.engineRunning = true;
    const qsizetype before = journal().size();
    prompter.boxes.clear();
    jam->cmdRemove->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].text,
        QStringLiteral("The devices are in use by the running kiosk.\r\nHalt the program, then try again."));
    EXPECT_EQ(removalLines(before), 0);
    EXPECT_TRUE(jam->lblMsg->text().isEmpty());
    waitFor(50);
    EXPECT_TRUE(line.readAll().isEmpty());

    frmSystemConfig::current()->cmdExit_Click();
    // Deletions requested with deleteLater() wait for the event loop, which does not run here by
    // itself, so they are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(jam);
    // Opening the port again shows that it was released together with the window.
    QSerialPort again(line.slavePath());
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
}

} // namespace
