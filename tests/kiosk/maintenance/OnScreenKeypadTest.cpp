/*
 * Checks the on-screen keypad first by itself and then inside the system parameters window. The
 * keypad tests walk the key indexes 0 to 19 and compare captions and typed text with tables, so a
 * key's place in a table is its index. The window tests go through cmdNumPad_Click, which types
 * into the field that last had the focus, and through real key events for the hardware keyboard.
 */
#include "MaintenanceSite.h"

#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using Layout = OnScreenKeypad::Layout;
using Action = OnScreenKeypad::Action;

TEST(OnScreenKeypadCaptions, BothLayoutsTypeWhatTheKeysShow)
{
    // Keys 16 and 17 carry no character: their caption is empty in this layout and a single blank
    // in the other.
    const QStringList oneFirst { "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A", "B", "C",
        "D", "E", "F", "", "", "CLEAR", "ENTER" };
    const QStringList zeroFirst { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C",
        "D", "E", "F", " ", " ", "CLEAR", "ENTER" };
    OnScreenKeypad keypad(Layout::ZeroFirst, OnScreenKeypad::Keys {});
    for (int index = 0; index < OnScreenKeypad::KeyCount; ++index) {
        EXPECT_EQ(OnScreenKeypad::caption(Layout::OneFirst, index), oneFirst.at(index)) << index;
        EXPECT_EQ(OnScreenKeypad::caption(Layout::ZeroFirst, index), zeroFirst.at(index)) << index;
        EXPECT_EQ(keypad.cmdNumPad(index)->text(), zeroFirst.at(index)) << index;
    }
}

// What every key does to a field holding "12", by the window's choice of key actions.
TEST(OnScreenKeypadKeys, EachWindowsKeysDoWhatTheWindowSays)
{
    // One window's choice of layout and key actions, with what the twenty keys must then do.
    struct Case
    {
        const char *window;
        Layout layout;
        OnScreenKeypad::Keys keys;
        QStringList results; // the field after each key 0..19
        // How often enterPressed comes while each key is clicked once.
        int enters;
    };
    // The actions stand in the order digits, letters, the two blank keys, CLEAR and ENTER. Here
    // the letters are ignored and CLEAR takes one character away, so "12" becomes "1".
    const OnScreenKeypad::Keys numbers { Action::Append, Action::Ignore, Action::Ignore,
        Action::RemoveLast, Action::Ignore };
    const OnScreenKeypad::Keys identity { Action::Append, Action::Append, Action::Ignore,
        Action::RemoveLast, Action::Ignore };
    // CLEAR empties the whole field here, and ENTER sends the signal without changing the text.
    const OnScreenKeypad::Keys transportKey { Action::Append, Action::Append, Action::Ignore,
        Action::Empty, Action::Enter };
    const QStringList digitsOneFirst { "121", "122", "123", "124", "125", "126", "127", "128",
        "129", "120" };
    const QStringList digitsZeroFirst { "120", "121", "122", "123", "124", "125", "126", "127",
        "128", "129" };
    const QStringList letters { "12A", "12B", "12C", "12D", "12E", "12F" };
    const QStringList unchangedLetters(6, QStringLiteral("12"));
    const Case cases[] = {
        { "system parameters, sequence", Layout::OneFirst, numbers,
            digitsOneFirst + unchangedLetters + QStringList { "12", "12", "1", "12" }, 0 },
        { "terminal identity", Layout::OneFirst, identity,
            digitsOneFirst + letters + QStringList { "12", "12", "1", "12" }, 0 },
        { "transport key", Layout::ZeroFirst, transportKey,
            digitsZeroFirst + letters + QStringList { "12", "12", "", "12" }, 1 },
    };
    for (const Case &c : cases) {
        OnScreenKeypad keypad(c.layout, c.keys);
        QLineEdit field;
        keypad.addTarget(&field);
        QSignalSpy enters(&keypad, &OnScreenKeypad::enterPressed);
        for (int index = 0; index < OnScreenKeypad::KeyCount; ++index) {
            // The field is set back before each click, so a result shows one key's work and not
            // the sum of the keys before it.
            field.setText(QStringLiteral("12"));
            keypad.cmdNumPad(index)->click();
            EXPECT_EQ(field.text(), c.results.at(index)) << c.window << " key " << index;
        }
        EXPECT_EQ(enters.count(), c.enters) << c.window;
    }
}

// The third press of key 4, which types "5" in this layout, finds the field full at two
// characters, so "55" stays.
TEST(OnScreenKeypadKeys, ClearOnAnEmptyFieldLeavesItEmptyAndTheTypingLimitHolds)
{
    OnScreenKeypad keypad(Layout::OneFirst, OnScreenKeypad::Keys {});
    QLineEdit field;
    field.setMaxLength(2);
    keypad.addTarget(&field);
    keypad.press(OnScreenKeypad::ClearKey);
    EXPECT_EQ(field.text(), QString());
    for (int i = 0; i < 3; ++i)
        keypad.press(4);
    EXPECT_EQ(field.text(), QStringLiteral("55"));
}

// Gives the window tests a suite name; the base class deletes the window that a test leaves open.
class KeypadWindowTest : public MaintenanceSite
{
};

TEST_F(KeypadWindowTest, TheSystemParametersKeysTypeIntoTheFocusedField)
{
    frmSystemParam &window = SupervisorWindow<frmSystemParam>::show();
    // Before any field had the focus: the first time-out field.
    window.txtFields[0]->setText(QStringLiteral("15"));
    // Key 2 types "3" in the one-first layout, so "15" becomes "153".
    window.cmdNumPad_Click(2);
    EXPECT_EQ(window.txtFields[0]->text(), QStringLiteral("153"));
    focus(window.txtDate[0]);
    window.txtDate[0]->clear();
    window.cmdNumPad_Click(1);
    window.cmdNumPad_Click(9);
    EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("20"));
    // The letters A and F, the two blank keys and ENTER do nothing in this window.
    for (int ignored : { 10, 15, 16, 17, 19 })
        window.cmdNumPad_Click(ignored);
    EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("20"));
    window.cmdNumPad_Click(OnScreenKeypad::ClearKey);
    EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("2"));
    // The time-out fields hold whole numbers: cleared to nothing they show 0.
    focus(window.txtFields[1]);
    window.txtFields[1]->setText(QStringLiteral("5"));
    window.cmdNumPad_Click(OnScreenKeypad::ClearKey);
    EXPECT_EQ(window.txtFields[1]->text(), QStringLiteral("0"));
    // The digit takes the place of the shown 0 instead of following it: "7", not "07".
    window.cmdNumPad_Click(6);
    EXPECT_EQ(window.txtFields[1]->text(), QStringLiteral("7"));
}

TEST_F(KeypadWindowTest, StarTypesADoubleZeroAndOtherKeysAreSwallowed)
{
    frmSystemParam &window = SupervisorWindow<frmSystemParam>::show();
    QLineEdit *day = window.txtDate[0];
    day->clear();
    QTest::keyClick(day, Qt::Key_Asterisk);
    EXPECT_EQ(day->text(), QStringLiteral("00"));
    day->setText(QStringLiteral("1"));
    // Puts the cursor behind the "1" without selecting it, so that the star adds to the text. The
    // second zero no longer fits, which leaves "10".
    day->end(false);
    QTest::keyClick(day, Qt::Key_Asterisk);
    EXPECT_EQ(day->text(), QStringLiteral("10"));
    day->clear();
    QTest::keyClicks(day, QStringLiteral("a7-"));
    // Backspace is swallowed like the letter and the minus sign; otherwise it would have removed
    // the 7.
    QTest::keyClick(day, Qt::Key_Backspace);
    EXPECT_EQ(day->text(), QStringLiteral("7"));
}

} // namespace
