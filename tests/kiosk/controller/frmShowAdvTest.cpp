/*
 * Runs the advertisement player against a temporary site's database and advert folder, with a fake
 * media backend in place of real playback. A test writes files and PROMO_SEQ rows, has
 * SelAdScreen() read them, and calls Show() for each showing. A showing ends through a timer
 * handler called directly, a touch or a key, and the states the engine then enters are collected
 * in main->entered. Files and rows must be there before SelAdScreen(), and main->entered is
 * cleared before a showing so that it holds only what that showing caused.
 */
#include "tests/kiosk/controller/WindowFixture.h"

#include "kiosk/controller/AdMediaBackend.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/LogRecorder.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QTimer>

namespace {

// The return to idle the advertisements ask for, and the welcome screen the
// idle leads to on a kiosk without a card reader.
const QList<qint32> BackToIdle { 1001, 2 };

// Plays nothing; remembers what it was asked and ends a movie on demand.
class FakeMediaBackend : public AdMediaBackend
{
public:
    FakeMediaBackend() : m_video(new QWidget) { }
    QWidget *videoWidget() override { return m_video; }
    void play(const QString &fileName) override { played << fileName; }
    void close() override { ++closed; }
    // Stands for a movie reaching its end. The player reacts within this call, which is why
    // showing() can look at tmrWMP directly afterwards.
    void end() { emit mediaEnded(); }

    QStringList played;
    int closed = 0;

private:
    QWidget *m_video;
};

class frmShowAdvTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the player below is built on the site and main that it sets up.
        WindowFixture::SetUp();
        backend = new FakeMediaBackend;
        player = std::make_unique<frmShowAdv>(site.context(), *main, backend);
        player->resize(640, 480);
        // Seconds: 10 gives a picture interval of 10000 ms. Tests don't wait for it but call
        // tmrImage_Timer() themselves.
        site.context().timers.set(QStringLiteral("200B"), 10);
    }
    void TearDown() override
    {
        // The player was built on the site's context and on main, so it has to go before the base
        // takes those down.
        player.reset();
        WindowFixture::TearDown();
    }
    // Replaces the whole advert table with the given rows. The player doesn't see them until the
    // next SelAdScreen().
    void sequence(const QList<QPair<QString, QString>> &rows)
    {
        ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DELETE FROM PROMO_SEQ")));
        // Entries count from 1, as the player's positions do: the first row is sequence().at(1)
        // and currentPosition() 1.
        int index = 1;
        for (const auto &[screenNo, path] : rows)
            ASSERT_TRUE(gSettings.DBConn->execute(
                QStringLiteral("INSERT INTO PROMO_SEQ (MACH_ID, \"INDEX\", SCREEN_NO, PROMO_PATH) VALUES ('01', ?, ?, ?)"),
                { index++, screenNo, path }));
    }
    void file(const QString &name)
    {
        // Pictures are written as real images. Other names get five bytes of text, which is enough
        // because the fake backend never opens the file; d.png is therefore no valid picture
        // either.
        if (name.endsWith(QStringLiteral(".jpg")) || name.endsWith(QStringLiteral(".bmp"))) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::red);
            image.save(gSettings.AdsPath + name);
        } else {
            QFile movie(gSettings.AdsPath + name);
            ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
            movie.write("movie");
        }
    }
    // A showing of a picture of a kind the player does not show: the player
    // is loaded and shows nothing, waiting for a touch.
    void showAnUnknownKind()
    {
        file(QStringLiteral("d.png"));
        sequence({ { QStringLiteral("01"), QStringLiteral("d.png") } });
        player->SelAdScreen();
        // Cleared after loading and before Show(), so a test can tell that the showing itself
        // entered no state.
        main->entered.clear();
        player->Show();
    }
    // Plays one showing to its end; returns what was shown.
    QString showing()
    {
        main->entered.clear();
        player->Show();
        // A running picture timer is the sign of a picture. Its handler is called at once instead
        // of waiting out the seconds.
        if (player->tmrImage->isActive()) {
            const QString shown = QStringLiteral("picture");
            player->tmrImage_Timer();
            return shown;
        }
        // played keeps the movies of earlier showings, so isLoaded() is needed too: without it, a
        // showing that went straight back to idle would be reported as the previous movie.
        if (!backend->played.isEmpty() && player->isLoaded()) {
            // Keeps what follows the last slash, so a path ending in /b.avi is returned as b.avi.
            const QString shown = backend->played.last().section(QLatin1Char('/'), -1);
            backend->end();
            // The end of a movie doesn't close the showing itself; it starts a 100 ms timer whose
            // handler does.
            EXPECT_TRUE(player->tmrWMP->isActive());
            EXPECT_EQ(player->tmrWMP->interval(), 100);
            player->tmrWMP_Timer();
            return shown;
        }
        // Neither picture nor movie was on; the empty string tells the caller so.
        return QString();
    }

    // Handed to the player's constructor in SetUp(); the fixture keeps the pointer only to steer
    // and inspect it, and does not delete it.
    FakeMediaBackend *backend = nullptr;
    std::unique_ptr<frmShowAdv> player;
};

TEST_F(frmShowAdvTest, EmptySequenceHasNoAdverts)
{
    sequence({});
    // Set to true first, so that the false below is the work of SelAdScreen() and not a starting
    // value.
    player->AdsAvailable = true;
    player->SelAdScreen();
    EXPECT_FALSE(player->AdsAvailable);
}

TEST_F(frmShowAdvTest, DefaultSequenceOfEmptySlotsHasNoAdverts)
{
    // sequence() is not called, so PROMO_SEQ is read as the fixture's setup left it.
    player->SelAdScreen();
    EXPECT_FALSE(player->AdsAvailable);
}

TEST_F(frmShowAdvTest, ShowingsFollowTheSequenceAndStartAgainAtAnEmptySlot)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("b.avi"));
    // The third entry has no path, so the player goes from position 2 back to 1 and never returns
    // an empty showing.
    sequence({ { QStringLiteral("03"), QStringLiteral("a.jpg") }, { QStringLiteral("07"), QStringLiteral("b.avi") },
               { QStringLiteral("00"), QString() } });
    player->SelAdScreen();
    ASSERT_TRUE(player->AdsAvailable);
    QStringList shown;
    // Five showings over two playable entries visit positions 1, 2, 1, 2, 1, which covers the wrap
    // twice.
    for (int i = 0; i < 5; ++i) {
        shown << showing();
        EXPECT_EQ(main->entered, BackToIdle) << i;
        EXPECT_FALSE(player->isLoaded()) << i;
    }
    EXPECT_EQ(shown, QStringList({ QStringLiteral("picture"), QStringLiteral("b.avi"), QStringLiteral("picture"),
                                   QStringLiteral("b.avi"), QStringLiteral("picture") }));
}

TEST_F(frmShowAdvTest, PictureTimeComesFromTheTimerTable)
{
    file(QStringLiteral("a.jpg"));
    sequence({ { QStringLiteral("01"), QStringLiteral("a.jpg") } });
    player->SelAdScreen();
    // The time changes between two showings with no new SelAdScreen(), so it has to be read at
    // each Show(): 45 in the table gives an interval of 45000 ms.
    for (int seconds : { 10, 45 }) {
        site.context().timers.set(QStringLiteral("200B"), seconds);
        main->entered.clear();
        player->Show();
        EXPECT_TRUE(player->picShowAdImg->isVisibleTo(player.get()));
        EXPECT_TRUE(player->tmrImage->isActive()) << seconds;
        EXPECT_EQ(player->tmrImage->interval(), seconds * 1000) << seconds;
        EXPECT_TRUE(main->entered.isEmpty());
        player->tmrImage_Timer();
        EXPECT_EQ(main->entered, BackToIdle);
    }
}

TEST_F(frmShowAdvTest, MissingFilesAreSkipped)
{
    file(QStringLiteral("c.avi"));
    sequence({ { QStringLiteral("01"), QStringLiteral("missing.jpg") }, { QStringLiteral("02"), QStringLiteral("c.avi") } });
    player->SelAdScreen();
    EXPECT_TRUE(player->AdsAvailable);
    EXPECT_EQ(showing(), QStringLiteral("c.avi"));
    // The second showing has to wrap around and pass missing.jpg once more to reach c.avi again.
    EXPECT_EQ(showing(), QStringLiteral("c.avi"));
}

TEST_F(frmShowAdvTest, NothingPlayableReturnsToIdleAtOnce)
{
    sequence({ { QStringLiteral("01"), QStringLiteral("gone.jpg") }, { QStringLiteral("02"), QStringLiteral("gone.avi") } });
    player->SelAdScreen();
    EXPECT_FALSE(player->AdsAvailable);
    // Raised again by hand, so the check after Show() proves that Show() lowers it too when it
    // finds no file.
    player->AdsAvailable = true;
    main->entered.clear();
    player->Show();
    EXPECT_EQ(main->entered, BackToIdle);
    EXPECT_FALSE(player->AdsAvailable);
    EXPECT_FALSE(player->isVisible());
}

TEST_F(frmShowAdvTest, OtherFileKindsShowNothingUntilTouched)
{
    showAnUnknownKind();
    EXPECT_TRUE(player->isLoaded());
    EXPECT_FALSE(player->tmrImage->isActive());
    EXPECT_TRUE(backend->played.isEmpty());
    EXPECT_TRUE(main->entered.isEmpty());
    // With no timer running and no movie playing, nothing but the customer can end this showing; a
    // key does.
    QTest::keyClick(player.get(), Qt::Key_F2);
    EXPECT_EQ(main->entered, BackToIdle);
    EXPECT_FALSE(player->isLoaded());
}

TEST_F(frmShowAdvTest, PathsOutsideTheAdvertFolderAreNotPlayed)
{
    file(QStringLiteral("e.jpg"));
    sequence({ { QStringLiteral("01"), QStringLiteral("../Database/zarn.db") }, { QStringLiteral("02"), QStringLiteral("e.jpg") } });
    player->SelAdScreen();
    // The refused entry keeps its place with its path blanked, so e.jpg stays at position 2
    // instead of moving up.
    EXPECT_EQ(player->sequence().at(1).path, QString());
    EXPECT_EQ(showing(), QStringLiteral("picture"));
    EXPECT_EQ(player->currentPosition(), 2);
}

TEST_F(frmShowAdvTest, NewSequenceStartsAtTheFirstEntry)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("b.avi"));
    sequence({ { QStringLiteral("01"), QStringLiteral("a.jpg") }, { QStringLiteral("02"), QStringLiteral("b.avi") } });
    player->SelAdScreen();
    EXPECT_EQ(showing(), QStringLiteral("picture"));
    // After the first showing b.avi at position 2 would be next; resetting and reloading brings
    // back a.jpg at position 1.
    player->ScrnSeq(0);
    player->SelAdScreen();
    EXPECT_EQ(showing(), QStringLiteral("picture"));
    EXPECT_EQ(player->currentPosition(), 1);
}

TEST_F(frmShowAdvTest, TouchOrKeyEndsTheAdvert)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("b.avi"));
    sequence({ { QStringLiteral("01"), QStringLiteral("a.jpg") }, { QStringLiteral("02"), QStringLiteral("b.avi") } });
    player->SelAdScreen();

    main->entered.clear();
    player->Show();
    // The click goes to the picture's own widget, which covers the player, and still has to end
    // the showing.
    QTest::mouseClick(player->picShowAdImg, Qt::LeftButton);
    EXPECT_EQ(main->entered, BackToIdle);
    // A timer left running would send the kiosk back to idle a second time.
    EXPECT_FALSE(player->tmrImage->isActive());

    main->entered.clear();
    player->Show();
    // The touched picture counted as shown, so b.avi is next; it is the one entry because pictures
    // don't go through the backend.
    ASSERT_EQ(backend->played.size(), 1);
    QTest::keyClick(player.get(), Qt::Key_Escape);
    EXPECT_EQ(main->entered, BackToIdle);
    EXPECT_GE(backend->closed, 1);

    // While keys are taken for a code, the keypad's keys are collected.
    player->KeyAccess = true;
    main->entered.clear();
    player->Show();
    // Traced: 4 adds "4", the asterisk adds "00" and the period adds ".", which makes "400.".
    QTest::keyClick(player.get(), Qt::Key_4, Qt::KeypadModifier);
    QTest::keyClick(player.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(player.get(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(player->KeyCom, QStringLiteral("400."));
    EXPECT_TRUE(main->entered.isEmpty());
    // The same showing is still on; once keys are no longer collected, the next one ends it.
    player->KeyAccess = false;
    QTest::keyClick(player.get(), Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(main->entered, BackToIdle);
}

TEST_F(frmShowAdvTest, BeginTransClosesTheAdvertWithoutReturningToIdle)
{
    file(QStringLiteral("a.jpg"));
    sequence({ { QStringLiteral("01"), QStringLiteral("a.jpg") } });
    // The command arrives at the customer window, so the test uses the adverts of the window
    // screen and not the fixture's separate player.
    frmShowAdv &adverts = windowScreen.adverts();
    adverts.SelAdScreen();
    adverts.Show();
    ASSERT_TRUE(adverts.isLoaded());
    main->entered.clear();
    customerWindow().FlashStart_FSCommand(QStringLiteral("BeginTrans"), QString());
    EXPECT_FALSE(adverts.isLoaded());
    EXPECT_FALSE(adverts.tmrImage->isActive());
    EXPECT_EQ(main->entered, QList<qint32>({ 5 }));
}

TEST_F(frmShowAdvTest, AQmlMovieIsPlayedFullSizeUntilTouched)
{
    // Written here because file() would put plain text into it. The "shown" property gives the
    // test a value to read back from the loaded movie.
    QFile movie(gSettings.AdsPath + QStringLiteral("11K.qml"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("import QtQuick\nRectangle { color: \"navy\"; property string shown: \"eleven\" }\n");
    // Closed so that the content is on disk before the QML engine reads it.
    movie.close();
    showAnUnknownKind();
    ASSERT_TRUE(player->isLoaded());

    player->ShowAdFlash(movie.fileName());
    ASSERT_TRUE(player->ShowFlash);
    EXPECT_TRUE(player->ShowFlash->isVisibleTo(player.get()));
    EXPECT_FALSE(player->picShowAdImg->isVisibleTo(player.get()));
    EXPECT_EQ(player->ShowFlash->geometry(), player->rect());
    // Asserted because rootObject() is null until the source has loaded, and the next line
    // dereferences it.
    ASSERT_EQ(player->ShowFlash->status(), QQuickWidget::Ready);
    EXPECT_EQ(player->ShowFlash->rootObject()->property("shown").toString(), QStringLiteral("eleven"));

    QTest::mouseClick(player->ShowFlash, Qt::LeftButton);
    EXPECT_EQ(main->entered, BackToIdle);
    EXPECT_FALSE(player->isLoaded());
    EXPECT_FALSE(player->ShowFlash->isVisibleTo(player.get()));
    // An empty source unloads the movie, so it doesn't run on behind a hidden widget.
    EXPECT_TRUE(player->ShowFlash->source().isEmpty());
}

// A movie that does not load leaves no empty window over the kiosk: nothing
// is shown, the reason is logged and the kiosk goes back to idle.
TEST_F(frmShowAdvTest, AMovieThatDoesNotLoadShowsNothingAndIsLogged)
{
    showAnUnknownKind();
    ASSERT_TRUE(player->isLoaded());
    // Starts recording after the player is loaded, so the line found comes from ShowAdFlash().
    LogRecorder log;
    player->ShowAdFlash(gSettings.AdsPath + QStringLiteral("missing.qml"));
    EXPECT_TRUE(log.contains(QStringLiteral("Advertisement movie cannot be played: ")));
    // Either outcome will do: no movie widget was made, or there is one and it is hidden.
    EXPECT_FALSE(player->ShowFlash && player->ShowFlash->isVisibleTo(player.get()));
    EXPECT_FALSE(player->isLoaded());
    EXPECT_EQ(main->entered, BackToIdle);
}

} // namespace
