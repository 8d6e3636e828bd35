/*
 * Loads the customer's QML screens through QmlMovie in a real window and checks what the kiosk
 * relies on: the frame labels, the variables, the commands and the drawn picture. Every test runs
 * once per language. SetUp starts a site, catches Qt's messages, loads the movie and records each
 * command together with the amount field at that moment. The tests then move the movie to a frame,
 * press keys or click, and compare the records. Loading is only noted in SetUp, so each test
 * asserts it first.
 */
#include "kiosk/controller/QmlMovie.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/WaitUntil.h"
#include "tests/support/TempSite.h"

#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Offscreen, the screens are drawn without a graphics card.
const bool softwareScenes = [] {
    // Qt wants the graphics API chosen before the first QQuickWindow exists. Initialising a
    // constant of the file does this before any test builds its window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}();

// Qt takes a plain function as message handler, which cannot carry a fixture pointer, so the
// messages are kept in a global that SetUp empties for each test.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

// These are the names the movie is addressed by. The QML property may be spelled differently, so a
// lookup must go through QmlMovie::propertyName.
const QStringList movieVariables = {
    QStringLiteral("AccFieldvar"),       QStringLiteral("AccNameFieldvar"),   QStringLiteral("DepAmtFieldvar"),
    QStringLiteral("RefNoFieldvar"),     QStringLiteral("AdjAmtvar"),         QStringLiteral("realAdjAmtFieldvar"),
    QStringLiteral("RetAmtvar"),         QStringLiteral("RetAmtFieldvar"),    QStringLiteral("AdjAmtFieldvar"),
    QStringLiteral("realDepAmtFieldvar"), QStringLiteral("ChqRcvFieldvar"),   QStringLiteral("ChqRejFieldvar"),
    QStringLiteral("PANFieldvar"),       QStringLiteral("SAN1Fieldvar"),      QStringLiteral("SAN2Fieldvar"),
    QStringLiteral("realAdjAmtvar"),
};

// Each of these must occur as the argument of at least one command that the layouts can send.
const QStringList screenStateNames = {
    QStringLiteral("ENTERACC_STA"), QStringLiteral("INVALID_ACC_STA"), QStringLiteral("NO_ACC_STA"),
    QStringLiteral("ENTERCCNUM_STA"), QStringLiteral("INVALID_CCNUM_STA"), QStringLiteral("NO_CCNUM_STA"),
    QStringLiteral("SEL_PAYMENT_STA"), QStringLiteral("SEL_DACC_STA"), QStringLiteral("SEL_CACC_STA"),
    QStringLiteral("ENTERAMT_STA"), QStringLiteral("ADD_REF_PROMPT_STA"), QStringLiteral("ENTERREF_STA"),
    QStringLiteral("REENTERREF_STA"), QStringLiteral("REENTERAMT_STA"), QStringLiteral("NEXTBUSSDT_STA"),
    QStringLiteral("NOCAS_PRINT_STA"), QStringLiteral("RETRY_EXCEED_STA"), QStringLiteral("RETRY_PROMPT_STA"),
    QStringLiteral("RETRY_EXCEED_NOCHQ_STA"), QStringLiteral("NEXT_TRANS_PROMPT_STA"), QStringLiteral("TRANS_OK_PRINT_STA"),
    QStringLiteral("TRANS_3P_PRINT_STA"), QStringLiteral("TRANS_NO_PRINT_STA"), QStringLiteral("TRANS_TOUT_XTRY_STA"),
    QStringLiteral("TRANS_TOUT_XTRY_XPRN_STA"), QStringLiteral("TRANS_XOUTPUT_STA"), QStringLiteral("TRANS_XOUTPUT_XPRN_STA"),
    QStringLiteral("TRANS_XFEEDER_STA"), QStringLiteral("TRANS_XFEEDER_XPRN_STA"), QStringLiteral("TRANS_XORDER_STA"),
    QStringLiteral("TRANS_XORDER_XPRN_STA"), QStringLiteral("TRX_PROBLEM"), QStringLiteral("TRX_CARD_FEE_OVER"),
    QStringLiteral("TRX_HOT_CARD"), QStringLiteral("TRX_EXP_CARD"), QStringLiteral("TRX_IRR_ACC"),
    QStringLiteral("TRX_IRR_CARD"), QStringLiteral("TRX_EXCEED_LIMIT"),
};

// The parameter is the language number given to frmBScreen::movieFileName: 1 for English, 2 for
// Chinese.
class CustomerScreenQmlTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(softwareScenes);
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        window.resize(1024, 768);
        movie = new QmlMovie(&window);
        // The movie fills the window from its corner, so the pixel positions used below count from
        // the window's top left.
        movie->widget()->setGeometry(0, 0, 1024, 768);
        g_warnings.clear();
        // Installed before LoadMovie, so that warnings raised while the QML loads are caught, and
        // after the site start, whose messages do not count.
        previousHandler = qInstallMessageHandler(collectWarnings);
        loaded = movie->LoadMovie(gSettings.ScreenPath + frmBScreen::movieFileName(GetParam()));
        window.show();
        // Reading the amount inside the handler shows what the kiosk would find when the command
        // arrives. Both lists grow together, so an entry in one belongs to the entry at the same
        // index in the other.
        QObject::connect(movie, &CustomerMovie::FSCommand, movie, [this](const QString &name, const QString &args) {
            commands << name + QLatin1Char(' ') + args;
            amountWhenSent << movie->GetVariable(QStringLiteral("DepAmtFieldvar"));
        });
    }
    // Runs even when SetUp stopped at an assertion. The previous handler is then still null, which
    // gives Qt its default handler back.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Searches depth first and returns the first item that has the label, is visible and is
    // active, or null. Items without these properties read as an empty label and false, so they
    // are passed over.
    QQuickItem *findButton(QQuickItem *item, const QString &label)
    {
        if (item->property("label").toString() == label && item->isVisible() && item->property("active").toBool())
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findButton(child, label))
                return found;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window goes before the site whose files the
    // screens were loaded from.
    TempSite site;
    QWidget window;
    QmlMovie *movie = nullptr;
    bool loaded = false;
    QtMessageHandler previousHandler = nullptr;
    QStringList commands;
    QStringList amountWhenSent;
};

TEST_P(CustomerScreenQmlTest, LoadsWithAStatePerFrameLabelAndNoWarnings)
{
    ASSERT_TRUE(loaded) << g_warnings.join(QLatin1Char('\n')).toStdString();
    QQmlListReference states(movie->rootItem(), "states");
    QStringList names;
    for (qsizetype i = 0; i < states.count(); ++i)
        names << states.at(i)->property("name").toString();
    // Both lists are sorted because the order of the states does not matter. Comparing lists
    // rather than sets still catches a missing, extra or doubled name.
    QStringList expected = frmBScreen::FrameLabels();
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    // Entering every frame makes the bindings of each one run, so a warning that only one frame
    // raises is also collected.
    for (const QString &label : frmBScreen::FrameLabels()) {
        movie->TGotoLabel(QStringLiteral("/"), label);
        EXPECT_EQ(movie->currentLabel(), label);
        EXPECT_FALSE(movie->rootItem()->property("pageText").toMap().value(QStringLiteral("title")).toString().isEmpty())
            << label.toStdString();
    }
    // Lets work queued by the frame changes run before the warnings are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_P(CustomerScreenQmlTest, EveryMovieVariableIsAStringThatRoundTrips)
{
    ASSERT_TRUE(loaded);
    const QMetaObject *meta = movie->rootItem()->metaObject();
    for (const QString &variable : movieVariables) {
        // indexOfProperty gives -1 for a property the QML does not declare, which must stop the
        // test before the index is used.
        const int index = meta->indexOfProperty(QmlMovie::propertyName(variable).toUtf8().constData());
        ASSERT_GE(index, 0) << variable.toStdString();
        EXPECT_EQ(meta->property(index).metaType(), QMetaType::fromType<QString>()) << variable.toStdString();
        // The text holds a comma, a trailing zero and the variable's name, so it survives only if
        // it is kept as text and not turned into a number.
        movie->SetVariable(variable, QStringLiteral("12,345.50 ") + variable);
        EXPECT_EQ(movie->GetVariable(variable), QStringLiteral("12,345.50 ") + variable);
    }
}

// Works from the layout data and presses nothing. Each command is collected as "name argument" in
// a set, so a button repeated on several pages counts once.
TEST_P(CustomerScreenQmlTest, EveryCommandOfTheKioskIsSentFromSomeScreen)
{
    ASSERT_TRUE(loaded);
    QSet<QString> sent;
    const QVariantMap layouts = movie->rootItem()->property("layouts").toMap();
    for (auto page = layouts.begin(); page != layouts.end(); ++page) {
        const QVariantMap layout = page.value().toMap();
        for (const QVariant &button : layout.value(QStringLiteral("buttons")).toList()) {
            const QVariantMap map = button.toMap();
            sent << map.value(QStringLiteral("command")).toString() + QLatin1Char(' ') + map.value(QStringLiteral("args")).toString();
        }
        // For a page with an entry field, the commands are derived from the layout's values
        // instead of its button list. With sta ENTERAMT_STA and clear unset they are "Confirm
        // ENTERAMT_STA", "KeyPad" and "Cancel ENTERAMT_STA"; with clear set, the last begins with
        // Clear.
        if (layout.contains(QStringLiteral("entry"))) {
            const QString sta = layout.value(QStringLiteral("sta")).toString();
            sent << QStringLiteral("Confirm ") + sta << QStringLiteral("KeyPad");
            sent << (layout.value(QStringLiteral("clear")).toBool() ? QStringLiteral("Clear ") : QStringLiteral("Cancel ")) + sta;
            if (layout.value(QStringLiteral("entry")).toString() == QLatin1String("reamount"))
                sent << QStringLiteral("ReenterAmt");
        }
    }
    QSet<QString> commandNames;
    QSet<QString> arguments;
    for (const QString &command : std::as_const(sent)) {
        // Splits at the first blank: "Confirm ENTERAMT_STA" gives the name Confirm and the
        // argument ENTERAMT_STA, while "KeyPad" gives an empty argument.
        commandNames << command.section(QLatin1Char(' '), 0, 0);
        arguments << command.section(QLatin1Char(' '), 1);
    }
    for (const char *name : { "BeginTrans", "SelLanguage", "SelPayment", "Confirm", "Cancel", "Clear", "AccSel", "Print",
                              "KeyPad", "ReenterAmt" })
        EXPECT_TRUE(commandNames.contains(QLatin1String(name))) << name;
    for (const QString &name : screenStateNames)
        EXPECT_TRUE(arguments.contains(name)) << name.toStdString();
    // The separate sets cannot show that a name and an argument belong together, so these pairs
    // are looked up whole.
    for (const char *command : { "SelLanguage English", "SelPayment Deposit", "SelPayment CreditCard", "AccSel PAN",
                                 "AccSel CCAN", "AccSel SAN1", "AccSel SAN2", "Print ENGIMAGE", "Print CHIIMAGE",
                                 "Print IMAGE", "Print NOIMAGE", "Print TRANS_TOUT_XTRY_STA", "Print TRANS_XOUTPUT_STA",
                                 "Print TRANS_XFEEDER_STA", "Print TRANS_XORDER_STA", "Clear REENTERAMT_STA" })
        EXPECT_TRUE(sent.contains(QLatin1String(command))) << command;
}

TEST_P(CustomerScreenQmlTest, AmountKeysWriteTheAmountBeforeConfirmSendsIt)
{
    ASSERT_TRUE(loaded);
    movie->TGotoLabel(QStringLiteral("/"), QStringLiteral("K01"));
    QCoreApplication::processEvents();
    EXPECT_EQ(findButton(movie->rootItem(), GetParam() == 1 ? QStringLiteral("Confirm") : QStringLiteral("确认")), nullptr)
        << "Confirm is not offered before an amount is typed";
    // Nine keys are pressed. The first eight make 12345.50, and the 7 would be a third decimal, so
    // the amount ignores it. Its KeyPad command is still sent, hence nine commands and not eight.
    // QML functions take their arguments as QVariant.
    for (const char *key : { "1", "2", "3", "4", "5", ".", "5", "0", "7" })
        QMetaObject::invokeMethod(movie->rootItem(), "pressKey", Q_ARG(QVariant, QString::fromLatin1(key)));
    EXPECT_EQ(movie->GetVariable(QStringLiteral("DepAmtFieldvar")), QStringLiteral("12345.50"));
    EXPECT_EQ(commands.count(QStringLiteral("KeyPad 1")), 1);
    EXPECT_EQ(commands.size(), 9);

    // Gives the screen a chance to update after the typing, then looks for the button afresh,
    // since it was not offered before.
    QCoreApplication::processEvents();
    QQuickItem *confirm = findButton(movie->rootItem(), GetParam() == 1 ? QStringLiteral("Confirm") : QStringLiteral("确认"));
    ASSERT_NE(confirm, nullptr);
    // The centre is mapped from the button's own coordinates to the scene's, so the click goes
    // through the real mouse handling wherever the layout places the button.
    const QPointF centre = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2));
    QTest::mouseClick(movie->widget(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.last(), QStringLiteral("Confirm ENTERAMT_STA"));
    // The amount was read as the command arrived, so this fails if the field were filled only
    // after Confirm was sent.
    EXPECT_EQ(amountWhenSent.last(), QStringLiteral("12345.50"));
}

TEST_P(CustomerScreenQmlTest, WelcomeScreenDrawsOffscreen)
{
    ASSERT_TRUE(loaded);
    movie->TGotoLabel(QStringLiteral("/"), QStringLiteral("A01A"));
    // The card drawn below the greeting shows once the new frame is drawn.
    QImage shot;
    // Drawing does not finish with the call that changes the frame, so the screen is grabbed
    // repeatedly until the card's colour appears, for at most 3000 milliseconds. The last grab
    // stays in shot for the checks below.
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = movie->widget()->grab().toImage();
            return shot.pixelColor(512, 430) == QColor(QStringLiteral("#1d5f9e"));
        },
        3000));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The bank's blue band on top, the light page below.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(QStringLiteral("#0b3d6e")));
    EXPECT_EQ(shot.pixelColor(5, 700), QColor(QStringLiteral("#f3f5f8")));
    // Pictures are kept only when this variable names a folder. The folder must exist, as saving
    // an image does not create it.
    const QString out = qEnvironmentVariable("ZARN_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(out + (GetParam() == 1 ? QStringLiteral("/welcome_en.png") : QStringLiteral("/welcome_ch.png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, CustomerScreenQmlTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // The returned text becomes the end of the test's name, so it must be
                             // unique for each parameter and hold only letters, digits or
                             // underscores.
                             return info.param == 1 ? std::string("English") : std::string("Chinese");
                         });

} // namespace
