/*
 * Opens the about box on a temporary site and checks its texts, its logo, its system information
 * button and the keys that close it. The window gets its tool starter as a function, so the
 * fixture counts the starts and decides which of them succeed, and no real tool runs.
 */
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/maintenance/frmAbout.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class AboutBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString(); }

    std::unique_ptr<frmAbout> open()
    {
        // A start succeeds while the count so far is not above toolWorks. With toolWorks 0 the
        // first start fails, as 1 <= 0 is false; set to 2 before the second click, it lets that
        // one through, as 2 <= 2 holds.
        auto window = std::make_unique<frmAbout>([this] {
            ++toolStarts;
            return toolStarts <= toolWorks;
        });
        window->show();
        return window;
    }

    TempSite site;
    RecordingPrompter prompter;
    int toolStarts = 0;
    int toolWorks = 0;
};

TEST_F(AboutBoxTest, ShowsTitleVersionAndTheLogoWhenThereIsOne)
{
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About ZarnKiosk"));
    EXPECT_EQ(window->lblTitle->text(), QStringLiteral("ZarnKiosk"));
    EXPECT_EQ(window->lblVersion->text(), frmAbout::versionText(QStringLiteral(ZARN_VERSION)));
    EXPECT_FALSE(window->lblDescription->text().isEmpty());
    EXPECT_EQ(window->lblDisclaimer->text().count(QLatin1Char('\n')), 4) << "five lines";
    EXPECT_TRUE(window->picLogo->isHidden()) << "no logo file: no picture box";

    // The logo goes into the picture folder the site tool laid out.
    const QStringList folders = QDir(gSettings.AppPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(folders.contains(QStringLiteral("bmp"))) << folders.join(QLatin1Char(' ')).toStdString();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // Saving an image does not create its folder, hence the check for bmp above. The window
    // already open keeps its state, so a second one is made to show the logo.
    ASSERT_TRUE(logo.save(gSettings.AppPath + QStringLiteral("bmp/KelvLogo.jpg"), "JPG"));
    auto withLogo = open();
    EXPECT_FALSE(withLogo->picLogo->isHidden());
    EXPECT_EQ(withLogo->picLogo->pixmap().size(), QSize(40, 20));
}

TEST(AboutVersion, MajorMinorRevision)
{
    EXPECT_EQ(frmAbout::versionText(QStringLiteral("1.0.0")), QStringLiteral("Version 1.0.0"));
    EXPECT_EQ(frmAbout::versionText(QStringLiteral("2.4")), QStringLiteral("Version 2.4.0"));
}

TEST_F(AboutBoxTest, SystemInfoStartsTheToolOrSaysItIsUnavailable)
{
    auto window = open();
    window->cmdSysInfo->click();
    EXPECT_EQ(toolStarts, 1);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(prompter.boxes[0].icon, Prompter::Icon::None);

    toolWorks = 2;
    window->cmdSysInfo->click();
    EXPECT_EQ(toolStarts, 2);
    EXPECT_EQ(prompter.boxes.size(), 1) << "started: nothing to say";
}

TEST_F(AboutBoxTest, EnterAndEscCloseTheWindow)
{
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Escape) }) {
        auto window = open();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the window's state can be checked at
        // once. Each key needs a window of its own, as the key closes the one it is sent to.
        QCoreApplication::sendEvent(window.get(), &press);
        EXPECT_FALSE(window->isVisible()) << key;
    }
}

} // namespace
