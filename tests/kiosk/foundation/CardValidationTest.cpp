/*
 * Runs ValidateCard over made-up track texts and checks the result word, the fields left in
 * CardInfo and the lines logged. Small helpers build track 3 from six fields joined by =, and
 * SetUp adds the BIN and account rows in which the numbers are looked up. Depending on the tracks
 * a card ends as SUSER, SUCCESS, EXPIRED, NOTREAD or Cannot be read. Several tests change
 * gSettings or the ini file first, because the accepted supervisor numbers and the field lengths
 * come from the settings.
 */
#include "kiosk/foundation/cards/CardValidation.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/cards/SupervisorCard.h"
#include "tests/kiosk/foundation/RulesSite.h"

namespace {

// Track 3's second field: type digits at 30, 32 and 34, expiry at 36-39 and
// the issue number at 40.
QString field2(
    QChar panType, QChar san1Type, QChar san2Type, const QString &expiry, int length = 40)
{
    // The 29 zeros fill places 1 to 29, counted from 1, so panType lands on 30 and a single zero
    // parts each type digit from the next. With expiry 2612 the field ends in 26121, where the
    // last 1 is the issue number.
    QString field = QString(29, QLatin1Char('0')) + panType + QLatin1Char('0') + san1Type
        + QLatin1Char('0') + san2Type + QLatin1Char('0') + expiry + QLatin1Char('1');
    // A length of 39 cuts off the issue number and gives a field one character short.
    return field.left(length);
}

QString track3(const QString &field1, const QString &second, const QString &san1 = QString(),
    const QString &san2 = QString(), int fields = 6)
{
    QStringList parts { field1, second, san1, san2, QStringLiteral("5"), QStringLiteral("6") };
    // A seventh field is filled with x here, and the cut below drops the sixth when five are
    // wanted. Both counts are there to be refused.
    while (parts.size() < fields)
        parts << QStringLiteral("x");
    return parts.mid(0, fields).join(QLatin1Char('='));
}

// Numbers of the table below. Accounts pass the check digit unless named bad.
const QString Account = QStringLiteral("123456782001");
// Differs from Account only in the ninth digit, 3 instead of 2. SetUp gives it an account row too,
// so a missing row cannot be the reason for its refusal.
const QString BadCheckDigit = QStringLiteral("123456783001");
const QString SecondAccount = QStringLiteral("000000000000000018"); // HUB_ATM long
const QString Card = QStringLiteral("4111112222333344");
// Has an account row but no BIN row. CardNotInTable below is the reverse: its BIN 411111 is known
// and its account row is missing, so each number tests one look-up.
const QString CardWithoutBin = QStringLiteral("4999992222333344");
const QString CardNotInTable = QStringLiteral("4111115555666677");
const QString Holder = QStringLiteral("SOMCHAI JAIDEE");

QString accountField1(const QString &account)
{
    // With the twelve digits of Account the field is 20 characters long. The 123456 between the 59
    // and the account is what CardInfo.CardBin receives.
    return QStringLiteral("59123456") + account;
}

QString cardField1(const QString &card)
{
    // A card needs no separate prefix, because the issuer's six digits are the start of its own
    // number. Sixteen digits give a field of 18 characters.
    return QStringLiteral("59") + card;
}

// One row of the table test: the three tracks, then what ValidateCard must return and leave in
// CardInfo. The card missing from the account table is refused with pan and panType filled in; the
// other refused rows expect an empty pan and type 0.
struct CardCase
{
    const char *name;
    QString track1, track2, track3;
    QString result;
    QString pan;
    int panType;
    bool expired;
    bool hasSan1;
    QString supervisorId1;
};

class CardValidationTest : public RulesSite
{
protected:
    void SetUp() override
    {
        // The base class goes first: lookupKey, used for the card rows below, throws for a card
        // number while no key is set.
        RulesSite::SetUp();
        exec(QStringLiteral("INSERT INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES "
                            "('001', '411111', 1)"));
        exec(QStringLiteral("INSERT INTO ACCNUMBER VALUES (?, ?, 'TH', 'A01', '20240601', '')"),
            { Account, Holder });
        exec(QStringLiteral("INSERT INTO ACCNUMBER VALUES (?, ?, 'TH', 'A01', '20240601', '')"),
            { BadCheckDigit, Holder });
        // The row must carry the text lookupKey gives for the card, not the card number. The
        // twelve-digit accounts above are their own look-up keys and are stored as they are.
        exec(QStringLiteral(
                 "INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, ?, '20240601')"),
            { CardKeys::lookupKey(Card), Holder });
        exec(QStringLiteral(
                 "INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, ?, '20240601')"),
            { CardKeys::lookupKey(CardWithoutBin), Holder });
    }
};

TEST_F(CardValidationTest, TracksGiveTheResultAndTheCardFields)
{
    // One track with a decode error is enough for a refusal: the first row has a good supervisor
    // card and a good account card beside it and still gives NOTREAD.
    const QString decodeError = TrackDecodeError;
    const QString noTrack;
    const QString supervisor = QStringLiteral("5804612612");
    const QString goodAccountCard
        = track3(accountField1(Account), field2('1', '0', '0', QStringLiteral("2612")));
    // The results fit a current month of June 2024. A supervisor card ends before its expiry
    // month, so 2406 is refused and 2407 accepted; a credit card lasts through it, so 2406 passes
    // and 2405 is EXPIRED. Credit card months 00 and 13 give NOTREAD, not EXPIRED, while an
    // account card of type 8 passes even with 9999. A failing secondary account does not spoil a
    // good main number, and good secondary accounts do not rescue a bad one.
    const QList<CardCase> cases = {
        { "decode error on track 1", decodeError, supervisor, goodAccountCard, "NOTREAD", "", 0,
            false, false, "" },
        { "decode error on track 3", noTrack, noTrack, decodeError, "NOTREAD", "", 0, false, false,
            "" },
        { "supervisor card without track 3", noTrack, supervisor, noTrack, "SUSER", "", 0, false,
            false, "580461" },
        { "supervisor card with blanks around", noTrack, QStringLiteral("  5804652501 "), noTrack,
            "SUSER", "", 0, false, false, "580465" },
        { "supervisor card in its expiry month", noTrack, QStringLiteral("5804612406"), noTrack,
            "NOTREAD", "", 0, false, false, "" },
        { "supervisor card the month before expiry", noTrack, QStringLiteral("5804612407"), noTrack,
            "SUSER", "", 0, false, false, "580461" },
        { "supervisor card expired by year", noTrack, QStringLiteral("5804612312"), noTrack,
            "NOTREAD", "", 0, false, false, "" },
        { "supervisor card number not accepted", noTrack, QStringLiteral("5804992612"), noTrack,
            "NOTREAD", "", 0, false, false, "" },
        { "account card", noTrack, noTrack, goodAccountCard, "SUCCESS", Account, 1, false, false,
            "" },
        { "account card type 8", noTrack, noTrack,
            track3(accountField1(Account), field2('8', '0', '0', "9999")), "SUCCESS", Account, 8,
            false, false, "" },
        { "account card with a secondary account that fails", noTrack, noTrack,
            track3(accountField1(Account), field2('2', '1', '0', "2612"), SecondAccount), "SUCCESS",
            Account, 2, false, true, "" },
        { "bad check digit with good secondary accounts", noTrack, noTrack,
            track3(accountField1(BadCheckDigit), field2('1', '1', '1', "2612"),
                accountField1(Account).mid(2), accountField1(Account).mid(2)),
            "NOTREAD", "", 0, false, false, "" },
        { "account text of the wrong length", noTrack, noTrack,
            track3(accountField1(Account) + QLatin1Char('9'), field2('1', '0', '0', "2612")),
            "NOTREAD", "", 0, false, false, "" },
        { "credit card", noTrack, noTrack, track3(cardField1(Card), field2('3', '0', '0', "2612")),
            "SUCCESS", Card, 3, false, false, "" },
        { "credit card in its expiry month", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2406")), "SUCCESS", Card, 3, false,
            false, "" },
        { "credit card expired by month", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2405")), "EXPIRED", "", 0, true, false,
            "" },
        { "credit card expired by year", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2312")), "EXPIRED", "", 0, true, false,
            "" },
        { "credit card of the wrong length", noTrack, noTrack,
            track3(cardField1(Card + QLatin1Char('1')), field2('3', '0', '0', "2612")), "NOTREAD",
            "", 0, false, false, "" },
        { "credit card whose BIN is missing", noTrack, noTrack,
            track3(cardField1(CardWithoutBin), field2('3', '0', '0', "2612")), "NOTREAD", "", 0,
            false, false, "" },
        { "credit card missing from the account table", noTrack, noTrack,
            track3(cardField1(CardNotInTable), field2('3', '0', '0', "2612")), "NOTREAD",
            CardNotInTable, 3, false, false, "" },
        { "five fields", noTrack, noTrack,
            track3(accountField1(Account), field2('1', '0', '0', "2612"), {}, {}, 5), "NOTREAD", "",
            0, false, false, "" },
        { "seven fields", noTrack, noTrack,
            track3(accountField1(Account), field2('1', '0', '0', "2612"), {}, {}, 7), "NOTREAD", "",
            0, false, false, "" },
        { "short field 2", noTrack, noTrack,
            track3(accountField1(Account), field2('1', '0', '0', "2612", 39)), "NOTREAD", "", 0,
            false, false, "" },
        { "unknown PAN type", noTrack, noTrack,
            track3(accountField1(Account), field2('5', '0', '0', "2612")), "NOTREAD", "", 0, false,
            false, "" },
        { "PAN type that is no digit", noTrack, noTrack,
            track3(accountField1(Account), field2('X', '0', '0', "2612")), "NOTREAD", "", 0, false,
            false, "" },
        { "credit card expiry month 13", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2413")), "NOTREAD", "", 0, false, false,
            "" },
        { "credit card expiry month 00", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2400")), "NOTREAD", "", 0, false, false,
            "" },
        { "credit card expiry that is no number", noTrack, noTrack,
            track3(cardField1(Card), field2('3', '0', '0', "2X12")), "NOTREAD", "", 0, false, false,
            "" },
        { "empty tracks", noTrack, noTrack, noTrack, "NOTREAD", "", 0, false, false, "" },
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the previous card must not count for this one.
        CardInfo.HasSan1 = false;
        // No row expects this text, so it shows up whenever a way through ValidateCard leaves Pan
        // untouched.
        CardInfo.Pan = QStringLiteral("left over");
        EXPECT_EQ(ValidateCard(c.track1, c.track2, c.track3, CardInfo), c.result);
        EXPECT_EQ(CardInfo.Pan, c.pan);
        EXPECT_EQ(CardInfo.PanType, c.panType);
        EXPECT_EQ(CardInfo.Expired, c.expired);
        EXPECT_EQ(CardInfo.HasSan1, c.hasSan1);
        EXPECT_EQ(CardInfo.SupervisorId1, c.supervisorId1);
        // These fields are checked on success alone. IssueNo is the final 1 that field2 writes,
        // and HolderName comes from the account row, found by the plain number for an account and
        // by the hash for a card.
        if (c.result == QLatin1String("SUCCESS")) {
            EXPECT_EQ(CardInfo.PanFound, 1);
            EXPECT_EQ(CardInfo.Language, 1);
            EXPECT_EQ(CardInfo.HolderName, Holder);
            EXPECT_EQ(CardInfo.IssueNo, 1);
        }
    }
}

TEST_F(CardValidationTest, SuccessfulAccountCardFillsExpiryAndSecondaryAccounts)
{
    // The first secondary account is empty with type 0 and must stay unset, without keeping the
    // second one, of type 7, from being taken.
    const QString san2 = QStringLiteral("987654321098765432");
    EXPECT_EQ(ValidateCard({}, {}, track3(accountField1(Account), field2('1', '0', '7', "2701"), QString(), san2), CardInfo),
        QStringLiteral("SUCCESS"));
    EXPECT_EQ(CardInfo.Expiry, QStringLiteral("2701"));
    EXPECT_EQ(CardInfo.San1, QString());
    EXPECT_EQ(CardInfo.San1Type, 0);
    EXPECT_FALSE(CardInfo.HasSan1);
    EXPECT_EQ(CardInfo.San2, san2);
    EXPECT_EQ(CardInfo.San2Type, 7);
    EXPECT_TRUE(CardInfo.HasSan2);
    EXPECT_EQ(CardInfo.San1Found, 0);
    EXPECT_EQ(CardInfo.San2Found, 1);
    const QStringList lines = takeLog();
    EXPECT_TRUE(lines.contains(QStringLiteral("- Track3 validation successful.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("W PanFound: 1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("E SAN 1 is not exist")));
    // The row of 54 stars closes the log of a card, so nothing may be logged after it within the
    // call.
    EXPECT_EQ(lines.last(), QStringLiteral("- ") + QString(54, QLatin1Char('*')));
}

// What the card host is told about the card comes from the tracks: the
// issuer's prefix and the PIN tries left from track 3, the discretionary data
// from track 2 (cut to the fifteen characters of its field).
TEST_F(CardValidationTest, CardFieldsForTheHostComeFromTheTracks)
{
    QString second = field2('3', '0', '0', QStringLiteral("2612"));
    // Index 21 counts from 0 and is place 22 of the field, the PIN tries left. field2 puts a zero
    // there, which is why the account card below reports 0.
    second[21] = QLatin1Char('3');
    EXPECT_EQ(ValidateCard({}, QStringLiteral(";4111112222333344=2612101123456789?7"), track3(cardField1(Card), second), CardInfo),
        QStringLiteral("SUCCESS"));
    EXPECT_EQ(CardInfo.CardBin, QStringLiteral("411111"));
    EXPECT_EQ(CardInfo.PinRetry, QStringLiteral("3"));
    // After the = come the expiry 2612 and the service code 101. The data is what follows them up
    // to the question mark, so the closing ?7 is dropped.
    EXPECT_EQ(CardInfo.DiscretionaryData, QStringLiteral("123456789"));

    EXPECT_EQ(ValidateCard({}, QStringLiteral("5912345612345678=27011011234567890123456"), track3(accountField1(Account), field2('1', '0', '0', "2701")), CardInfo),
        QStringLiteral("SUCCESS"));
    // On an account card the prefix is the 123456 that follows the 59, not the start of the
    // account number.
    EXPECT_EQ(CardInfo.CardBin, QStringLiteral("123456"));
    EXPECT_EQ(CardInfo.PinRetry, QStringLiteral("0"));
    // The first seven digits after the = are skipped, which leaves the sixteen digits
    // 1234567890123456; the last one is cut off.
    EXPECT_EQ(CardInfo.DiscretionaryData, QStringLiteral("123456789012345"));

    // A supervisor card carries none of them.
    EXPECT_EQ(ValidateCard({}, QStringLiteral("5804612612"), {}, CardInfo), QStringLiteral("SUSER"));
    // The two cards before filled these fields, so finding them empty shows that they were cleared
    // and not just never set.
    EXPECT_TRUE(CardInfo.CardBin.isEmpty());
    EXPECT_TRUE(CardInfo.PinRetry.isEmpty());
    EXPECT_TRUE(CardInfo.DiscretionaryData.isEmpty());
}

TEST_F(CardValidationTest, SuccessWithoutAnyAccountNumberCannotBeRead)
{
    // An account text that ends before the account number and an account
    // table row for the empty number let track 3 pass without a number.
    gSettings.HUB_ATM = 6;
    // With HUB_ATM at 6 the text after the 59 is just the prefix 123456, which leaves an account
    // part of length 0 where the other tests have twelve digits.
    gSettings.AccountNumberLength = 0;
    exec(QStringLiteral("INSERT INTO ACCNUMBER VALUES ('', 'NOBODY', 'TH', '', '', '')"));
    // This result has a wording of its own, so code that compares with NOTREAD alone does not
    // catch it.
    EXPECT_EQ(
        ValidateCard({}, {}, track3(QStringLiteral("59123456"), field2('1', '0', '0', "2612")), CardInfo),
        QStringLiteral("Cannot be read"));
    EXPECT_TRUE(takeLog().contains(QStringLiteral("W Card cannot be read, card ejected...")));
}

TEST_F(CardValidationTest, CreditCardMissingFromTheTableIsRefusedAfterItsSecondaryAccounts)
{
    CardInfo.CardAccess = true;
    // The missing account row does not end the work at once: the first secondary account is still
    // stored and checked, and its failure logged, before the card is refused. The BIN 411111 is
    // known and 2612 lies ahead, so neither of them causes the refusal.
    EXPECT_EQ(ValidateCard({}, {}, track3(cardField1(CardNotInTable), field2('3', '1', '0', "2612"), SecondAccount), CardInfo),
        QStringLiteral("NOTREAD"));
    EXPECT_FALSE(CardInfo.Expired);
    EXPECT_EQ(CardInfo.San1, SecondAccount);
    EXPECT_TRUE(CardInfo.HasSan1);
    const QStringList lines = takeLog();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("E Invalid card!!! ValidateTrack 3 will not be done!")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("E ValidateTrack3 failed at validating SAN1 via 12121212 method.")));
}

TEST_F(CardValidationTest, ExpiredCardIsLoggedWithItsYear)
{
    // The year decides by itself: 23 is before 24, although month 12 would come after June. The
    // log line therefore names the YY part.
    EXPECT_EQ(ValidateCard({}, {}, track3(cardField1(Card), field2('3', '0', '0', "2312")), CardInfo),
        QStringLiteral("EXPIRED"));
    const QStringList lines = takeLog();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("E ValidateTrack3 failed at expiry date(YYMM) -YY part:23")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("E Card expired!!! ValidateTrack 3 will not be done!")));
}

TEST_F(CardValidationTest, NoSupervisorCardIsAcceptedWithoutTheSetting)
{
    // One setting is empty and the other holds only blanks and commas. Neither may bring in
    // numbers from elsewhere, so a card accepted under the fixture's own setting is refused by the
    // check itself and by ValidateCard.
    for (const QString &setting : { QString(), QStringLiteral(" , ,") }) {
        gSettings.CardNumbers = setting;
        EXPECT_FALSE(ValidateSupervisorCard(QStringLiteral("5804612612")));
        EXPECT_EQ(ValidateCard({}, QStringLiteral("5804612612"), {}, CardInfo), QStringLiteral("NOTREAD"));
    }
    EXPECT_TRUE(supervisorCardNumbers(QString()).isEmpty());
    // Blanks around an entry are trimmed, and the empty entries after the last commas are dropped.
    EXPECT_EQ(supervisorCardNumbers(QStringLiteral("580461, 580462,,")),
        QStringList({ QStringLiteral("580461"), QStringLiteral("580462") }));
}

TEST_F(CardValidationTest, SupervisorNumbersComeFromTheIniFile)
{
    // The ini entry is written before start(), and the new list applies afterwards. It replaces
    // the earlier numbers and does not add to them, so 580461 is no longer accepted.
    site.setIni(
        QStringLiteral("SUPERVISOR"), QStringLiteral("CardNumbers"), QStringLiteral("777001"));
    ASSERT_TRUE(site.start());
    EXPECT_FALSE(ValidateSupervisorCard(QStringLiteral("5804612612")));
    EXPECT_TRUE(ValidateSupervisorCard(QStringLiteral("7770012612")));

    // An entry that is present but empty accepts no card and does not bring the usual numbers
    // back.
    site.setIni(QStringLiteral("SUPERVISOR"), QStringLiteral("CardNumbers"), QString());
    ASSERT_TRUE(site.start());
    EXPECT_FALSE(ValidateSupervisorCard(QStringLiteral("5804612612")));
}

TEST_F(CardValidationTest, CardNumbersAndNamesNeverReachTheLogInTheClear)
{
    // The four cards take different ways through the checks, each with its own log lines: a
    // success, a missing BIN, a failing secondary account and a bad check digit. Their results are
    // covered by the table test and ignored here.
    ValidateCard({}, {}, track3(cardField1(Card), field2('3', '0', '0', "2612")), CardInfo);
    ValidateCard({}, {}, track3(cardField1(CardWithoutBin), field2('3', '0', '0', "2612")), CardInfo);
    ValidateCard({}, {}, track3(accountField1(Account), field2('1', '1', '0', "2612"), SecondAccount), CardInfo);
    ValidateCard({}, {}, track3(accountField1(BadCheckDigit), field2('1', '0', '0', "2612")), CardInfo);
    const QString all = takeLog().join(QLatin1Char('\n'));
    for (const QString &secret :
        { Card, CardWithoutBin, Account, BadCheckDigit, SecondAccount, Holder })
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    // The two masked texts also prove that the log was not merely empty. Sixteen digits keep
    // 411111 and 3344 around six stars, and names of seven and six letters keep their initials
    // before six and five stars.
    EXPECT_TRUE(all.contains(QStringLiteral("PAN: 411111******3344 - Credit Card Account Type")));
    EXPECT_TRUE(all.contains(QStringLiteral("Acc Holder Name: S****** J*****")));
}

TEST(CardMaskTest, HolderNamesKeepOnlyTheirInitials)
{
    // Blanks at the ends go, but the two blanks inside stay. Every other character after an
    // initial becomes a star, the apostrophe in the next name included.
    EXPECT_EQ(maskHolderName(QStringLiteral(" LIM  WEI ")), QStringLiteral("L**  W**"));
    EXPECT_EQ(maskHolderName(QStringLiteral("O'BRIEN")), QStringLiteral("O******"));
    EXPECT_EQ(maskHolderName(QString()), QString());
}

} // namespace
