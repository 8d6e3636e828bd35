/*
 * Checks the customer window from the outside: which label belongs to a state, which movie a
 * language loads, when a cheque image is visible, and how the fields of the screen are cleared or
 * filled. Calls go to the window itself, and the results are read from its widgets or from the
 * variables and movie list of the recording customer screen. Two tests also involve the site: one
 * looks up reject codes in its database, the other changes its settings between mouse clicks. The
 * image tests depend on the machine's state, so they set it before loading a picture.
 */
#include "tests/kiosk/controller/WindowFixture.h"

#include "kiosk/controller/frmMain.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

class frmBScreenTest : public WindowFixture
{
protected:
    // Writes a real JPEG into the site's folder and returns its path, so that loading goes through
    // an actual file. A second call overwrites the first picture.
    QString chequeImage()
    {
        QImage image(300, 140, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        const QString file = site.path() + QStringLiteral("front.jpg");
        image.save(file);
        return file;
    }
    // Asks whether the image would be visible if its window were. isVisible() would be false in
    // these tests whatever the image does, because the window itself is not shown.
    bool imageShown() { return customerWindow().ImgEdit1->isVisibleTo(&customerWindow()); }
};

// The states are picked at the borders of the table: -1 and 108 lie just outside it, 107 is its
// last label, and 14, 21, 67, 79, 87 and 100 fall into gaps. Outside and in a gap the label is
// empty, so callers can pass any state number.
TEST_F(frmBScreenTest, LabelTableEdges)
{
    struct Case
    {
        qint32 state;
        const char *label;
    };
    const Case cases[] = {
        { -1, "" },    { 0, "INIT_SCREEN" }, { 1, "A01A" }, { 13, "C02" }, { 14, "" },  { 21, "" },
        { 22, "K04" }, { 47, "B11" },        { 49, "B09" }, { 67, "" },    { 72, "I05" }, { 79, "" },
        { 86, "M07" }, { 87, "" },           { 100, "" },   { 107, "N07" }, { 108, "" }, { 1001, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(frmBScreen::FlashLName(c.state), QLatin1String(c.label)) << c.state;
    EXPECT_EQ(frmBScreen::FrameLabels().size(), 78);
}

TEST_F(frmBScreenTest, LanguageSwitchLoadsOnlyOnChange)
{
    frmBScreen &screen = customerWindow();
    screen.init();
    screen.ScnLangSwitch(1);
    // init() and the switch to language 1 together load one movie, not two.
    EXPECT_EQ(customer->moviesLoaded(), QStringList { gSettings.ScreenPath + QStringLiteral("ZarnKioskEn.qml") });
    screen.ScnLangSwitch(2);
    // Languages 2 and 3 bring two further loads, three in all, yet CurrLang is 2 after asking for
    // 3. The number passed in is therefore not simply the number kept.
    screen.ScnLangSwitch(3);
    EXPECT_EQ(screen.CurrLang, 2);
    EXPECT_EQ(customer->moviesLoaded().size(), 3);
    EXPECT_EQ(customer->moviesLoaded().last(), gSettings.ScreenPath + QStringLiteral("ZarnKioskCh.qml"));
}

// ShowImage() takes either a file to load or a command. DISPLAY shows a loaded picture, an empty
// text hides it, and CLEAR drops it, so that a later DISPLAY has nothing to show.
TEST_F(frmBScreenTest, ChequeImageIsLoadedHiddenOutsideTheReadingScreen)
{
    frmBScreen &screen = customerWindow();
    // The picture's place is worked out from the window size, so the size is fixed before loading:
    // 1024 / 4 = 256, and 768 x 0.17 = 130.56, rounded to 131.
    screen.resize(1024, 768);
    screen.ShowImage(QStringLiteral("DISPLAY"));
    EXPECT_FALSE(imageShown()) << "nothing is loaded yet";
    main->SendTimeout(CustomerState(29));
    // In state 29 loading succeeds but the picture stays hidden until DISPLAY asks for it.
    screen.ShowImage(chequeImage());
    EXPECT_FALSE(imageShown());
    // A quarter of the width from the left, 17 % of the height from the top.
    EXPECT_EQ(screen.ImgEdit1->geometry().topLeft(), QPoint(256, 131));
    screen.ShowImage(QStringLiteral("DISPLAY"));
    EXPECT_TRUE(imageShown());
    screen.ShowImage(QString());
    EXPECT_FALSE(imageShown());
    screen.ShowImage(QStringLiteral("CLEAR"));
    screen.ShowImage(QStringLiteral("DISPLAY"));
    EXPECT_FALSE(imageShown());
}

TEST_F(frmBScreenTest, UnreadableImageIsLoggedAndHidden)
{
    main->SendTimeout(CustomerState(26));
    customerWindow().ShowImage(site.path() + QStringLiteral("missing.jpg"));
    EXPECT_FALSE(imageShown());
    // Stops the test if nothing was logged, since last() must not be called on an empty list.
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("E ")));
    EXPECT_TRUE(logLines.last().endsWith(QStringLiteral(":ImgEdit Control Error - No filename found")));
}

TEST_F(frmBScreenTest, ClearScnVarEmptiesTheFieldsAndZeroesTheAmounts)
{
    const QStringList emptied = { QStringLiteral("AccFieldvar"), QStringLiteral("DepAmtFieldvar"), QStringLiteral("RefNoFieldvar"),
                                  QStringLiteral("AdjAmtFieldvar"), QStringLiteral("realDepAmtFieldvar"),
                                  QStringLiteral("realAdjAmtFieldvar"), QStringLiteral("ChqRcvFieldvar"),
                                  QStringLiteral("ChqRejFieldvar"), QStringLiteral("PANFieldvar"), QStringLiteral("SAN1Fieldvar"),
                                  QStringLiteral("SAN2Fieldvar") };
    // Every field gets a value first; without it, a field that was never set would pass as
    // emptied.
    for (const QString &name : emptied)
        customer->SetVariable(name, QStringLiteral("x"));
    // The account name is not among the cleared fields, so its value has to survive ClearScnVar().
    customer->SetVariable(QStringLiteral("AccNameFieldvar"), QStringLiteral("kept"));
    customerWindow().ClearScnVar();
    for (const QString &name : emptied)
        EXPECT_EQ(customer->GetVariable(name), QString()) << name.toStdString();
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AdjAmtvar")), QStringLiteral("0"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("RetAmtvar")), QStringLiteral("0"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")), QStringLiteral("kept"));
}

TEST_F(frmBScreenTest, RejectCodeIsLookedUpLiterally)
{
    // Replaces an existing row for the code, so the test does not depend on what the table already
    // holds.
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT OR REPLACE INTO ERR_EXCEPTION (EXCEP_CODE, EXCEP_DESC, SCREEN_NO) VALUES (?, ?, ?)"),
        { QStringLiteral("8105"), QStringLiteral("Hot card"), QStringLiteral("M03") }));
    EXPECT_EQ(CustomerScreen::TeskScreenReject(site.context().settings, QStringLiteral("8105")), QStringLiteral("M03"));
    // Quotes in a code are compared as ordinary characters, so neither text finds a row. A code
    // that is not in the table gives an empty screen name as well.
    EXPECT_EQ(CustomerScreen::TeskScreenReject(site.context().settings, QStringLiteral("81'05")), QString());
    EXPECT_EQ(CustomerScreen::TeskScreenReject(site.context().settings, QStringLiteral("' OR '1'='1")), QString());
    EXPECT_EQ(CustomerScreen::TeskScreenReject(site.context().settings, QStringLiteral("7777")), QString());
}

TEST_F(frmBScreenTest, RightClickBringsUpTheConsoleOnlyWhenTheSiteAllowsIt)
{
    frmMain window(site.context());
    frmBScreen &screen = customerWindow();
    screen.resize(400, 300);
    screen.show();
    for (bool allowed : { false, true }) {
        // The setting changes while both windows exist, so it has to take effect at the next click
        // without rebuilding them.
        site.setIni(QStringLiteral("SCREEN"), QStringLiteral("ConsoleOnRightClick"), allowed ? QStringLiteral("1") : QStringLiteral("0"));
        window.hide();
        QTest::mouseClick(&screen, Qt::RightButton);
        EXPECT_EQ(window.isVisible(), allowed) << allowed;
        // Hidden again before the left click, so that a visible window could only be the work of
        // that click.
        window.hide();
        QTest::mouseClick(&screen, Qt::LeftButton);
        EXPECT_FALSE(window.isVisible()) << allowed;
    }
}

// The window keeps the amount as the amount entry shows it in the amount
// field: formatted once taken, emptied with the field when it is no amount.
TEST_F(frmBScreenTest, TheTypedAmountIsKeptAsTheAmountEntryShowsIt)
{
    struct Case
    {
        const char *field;
        const char *screen;
        const char *typed;
        const char *kept;
    };
    // Amounts come out with grouping and two decimals: 12345.5 becomes 12,345.50, and a comma
    // already typed is accepted. "12a" is no amount and empties both places. The last row types
    // into AdjAmtvar on the re-entry screen.
    const Case cases[] = {
        { "DepAmtFieldvar", "ENTERAMT_STA", "12345.5", "12,345.50" },
        { "DepAmtFieldvar", "ENTERAMT_STA", "1,500", "1,500.00" },
        { "DepAmtFieldvar", "ENTERAMT_STA", "12a", "" },
        { "AdjAmtvar", "REENTERAMT_STA", "9500", "9,500.00" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A value from before must not survive, not even when the new entry is refused and the
        // result is empty.
        customerWindow().strTypedAmt = QStringLiteral("left over");
        customer->SetVariable(QLatin1String(c.field), QLatin1String(c.typed));
        customerWindow().FlashStart_FSCommand(QStringLiteral("Confirm"), QLatin1String(c.screen));
        EXPECT_EQ(customerWindow().strTypedAmt, QLatin1String(c.kept));
        // Read from DepAmtFieldvar in every row, so the amount typed into AdjAmtvar has to arrive
        // there too.
        EXPECT_EQ(customer->GetVariable(QStringLiteral("DepAmtFieldvar")), QLatin1String(c.kept));
    }
}

} // namespace
