/*
 * Checks the fixed-width texts exchanged with the card host in both directions. Builders turn the
 * deposit, the terminal settings and the stored values of the last deposit into a request,
 * validators then accept or refuse that text, and parsers cut a reply into a record. Nothing in a
 * text separates its fields, so one wrong width shifts whatever follows, and the tests compare
 * whole texts or exact positions. Tests set tr, SP and the stored values before they call a
 * builder, because the builder reads them at that moment. The validator and parser tests at the
 * end use texts written by hand and need no site.
 */
#include "HostSite.h"

#include "kiosk/host/ParseHostDate.h"
#include "kiosk/host/TeskFields.h"
#include "kiosk/host/TeskMessageBuilders.h"
#include "kiosk/host/TeskParsers.h"
#include "kiosk/host/TeskValidation.h"
#include "kiosk/host/TeskWrappers.h"

namespace {

// These 19 characters follow the four of the message type, so the body of a request starts at
// position 24.
const QString Head = QStringLiteral("0001100001000002000"); // terminal, version, seconds, status, head end
// The last field of a deposit request when there is nothing to put in it. The field keeps its
// width of 15, and the length before it then reads 03 and not 00.
const QString Blanks15 = QString(15, QLatin1Char(' '));

// Adds nothing to the site. It gives these tests a suite name of their own, while deposit, tr and
// SP come from HostSite.
class TeskMessagesTest : public HostSite
{
};

TEST_F(TeskMessagesTest, CardDepositRequestHasEveryFieldAtItsWidth)
{
    cardDeposit();
    const QString text = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
    // Written field by field so that each width can be read off. Type and head take 23 characters
    // and the body 121, which makes 144.
    const QString expected = QStringLiteral("ACQD") + Head + QStringLiteral("0001") + QStringLiteral("0000")
        + QStringLiteral("00000000") + QStringLiteral("024") + QStringLiteral("2") + QStringLiteral("123456789012")
        + QStringLiteral("3") + QStringLiteral("412345") + QStringLiteral("006789012345") + QStringLiteral("01")
        + QStringLiteral("0") + QStringLiteral("2812") + QStringLiteral("C") + QStringLiteral("007")
        + QStringLiteral("0000123450") + QStringLiteral("REF                 ") + QStringLiteral("003")
        + QStringLiteral("   ") + QStringLiteral("0000") + QStringLiteral("00") + QStringLiteral("05")
        + QStringLiteral("ABC12          ");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 144);
    EXPECT_TRUE(ValidateDepositRequest(text));
    // Built a second time as a record from the same deposit. Text and record must not drift apart,
    // because other code may use either one.
    DepositRequestRecord record = BuildCQDCRecord(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit,
                                                  TeskTerminal::current(), DepositHistory::current());
    EXPECT_EQ(WrapCqdCqc(record), text)
        << "the record and the text are one request";
}

// The wrapper writes the record's fields side by side; the field table is
// what the parsers, validation, reply checks and log mask read them by. The
// two must place every field alike.
TEST_F(TeskMessagesTest, FieldTableReadsBackEveryFieldTheWrapperWrote)
{
    cardDeposit();
    // A completion with the code 4042 is used, so the code fields hold something other than the
    // zeros around them and a shifted position would show.
    DepositRequestRecord record = BuildCQDCRecord(QStringLiteral("ACQC"), QStringLiteral("4042"), deposit,
                                                  TeskTerminal::current(), DepositHistory::current());
    const QString text = WrapCqdCqc(record);
    // TermNo is in the list twice, once from the head's table and once from the body's. The
    // account types are numbers in the record and one digit in the text, so they are turned into
    // text before the comparison.
    const std::pair<TeskFieldSpec, QString> fields[] = {
        { teskField(TeskFields::RequestHead, "MsgType"), record.Head.MsgType },
        { teskField(TeskFields::RequestHead, "TermNo"), record.Head.TermNo },
        { teskField(TeskFields::RequestHead, "RespSecs"), record.Head.RespSecs },
        { teskField(TeskFields::RequestHead, "HeadEnd"), record.Head.HeadEnd },
        { teskField(TeskFields::DepositRequest, "TermNo"), record.TermNo },
        { teskField(TeskFields::DepositRequest, "TrxCode"), record.TrxCode },
        { teskField(TeskFields::DepositRequest, "Zeros8"), record.Zeros8 },
        { teskField(TeskFields::DepositRequest, "BankCode"), record.BankCode },
        { teskField(TeskFields::DepositRequest, "AccType1"), QString::number(record.AccType1) },
        { teskField(TeskFields::DepositRequest, "Acc1"), record.Acc1 },
        { teskField(TeskFields::DepositRequest, "AccType2"), QString::number(record.AccType2) },
        { teskField(TeskFields::DepositRequest, "CardBin"), record.CardBin },
        { teskField(TeskFields::DepositRequest, "Acc2"), record.Acc2 },
        { teskField(TeskFields::DepositRequest, "CardIssue"), record.CardIssue },
        { teskField(TeskFields::DepositRequest, "PinRetry"), record.PinRetry },
        { teskField(TeskFields::DepositRequest, "CardExp"), record.CardExp },
        { teskField(TeskFields::DepositRequest, "CardFlag"), record.CardFlag },
        { teskField(TeskFields::DepositRequest, "Atsn"), record.Atsn },
        { teskField(TeskFields::DepositRequest, "Amount"), record.Amount },
        { teskField(TeskFields::DepositRequest, "RefNo"), record.RefNo },
        { teskField(TeskFields::DepositRequest, "ChqLstTrx"), record.ChqLstTrx },
        { teskField(TeskFields::DepositRequest, "Blanks3"), record.Blanks3 },
        { teskField(TeskFields::DepositRequest, "TrxCode2"), record.TrxCode2 },
        { teskField(TeskFields::DepositRequest, "Zeros2"), record.Zeros2 },
        { teskField(TeskFields::DepositRequest, "DDataLen"), record.DDataLen },
        { teskField(TeskFields::DepositRequest, "DData"), record.DData },
    };
    // Checked before the fields, because with a wrong total length the comparisons below would
    // fail in a row without showing the cause.
    ASSERT_EQ(text.size(), DepositLength);
    for (const auto &[field, value] : fields)
        EXPECT_EQ(TeskField(text, field), value) << std::string(field.name);
}

TEST_F(TeskMessagesTest, CompletionWithoutCardCarriesTheCodeTwice)
{
    // A ten-digit account without a card. It is filled to 12 digits, 001234567890, and stands in
    // both account fields.
    tr.lngacctype = 1;
    tr.straccno = QStringLiteral("1234567890");
    tr.intatsn = 12;
    tr.curttlamt = 50000;
    tr.strrefno = QStringLiteral("12345678901234567890");
    SetNVR(QStringLiteral("strChqLstTrx"), QStringLiteral("2"));
    // A completion repeats its code 4042 in the place where a deposit request carries this time,
    // so 12345 must not appear in the text.
    SetNVR(QStringLiteral("LstTrxElapseTm"), QStringLiteral("12345"));
    const QString text = BuildCQDCText(QStringLiteral("ACQC"), QStringLiteral("4042"), deposit, TeskTerminal::current(), DepositHistory::current());
    // Without a card the card fields take fixed values: issue 00, retry 4, expiry 0000 and the
    // flag T. With a card, as in the first test, the flag is C.
    const QString expected = QStringLiteral("ACQC") + Head + QStringLiteral("0001") + QStringLiteral("4042")
        + QStringLiteral("00000000") + QStringLiteral("024") + QStringLiteral("1") + QStringLiteral("001234567890")
        + QStringLiteral("1") + QStringLiteral("024000") + QStringLiteral("001234567890") + QStringLiteral("00")
        + QStringLiteral("4") + QStringLiteral("0000") + QStringLiteral("T") + QStringLiteral("012")
        + QStringLiteral("0000050000") + QStringLiteral("12345678901234567890") + QStringLiteral("002")
        + QStringLiteral("   ") + QStringLiteral("4042") + QStringLiteral("00") + QStringLiteral("03") + Blanks15;
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(ValidateDepositRequest(text));
}

TEST_F(TeskMessagesTest, DepositDurationIsTheLastFourDigits)
{
    tr.lngacctype = 2;
    tr.straccno = QStringLiteral("123456789012");
    SetNVR(QStringLiteral("LstTrxElapseTm"), QStringLiteral("12345"));
    // Index 121 is position 122, the four characters that hold the time in a deposit request. Of
    // 12345 the last four digits, 2345, are kept, where 95 is filled to 0095.
    EXPECT_EQ(BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current()).mid(121, 4), QStringLiteral("2345"));
    SetNVR(QStringLiteral("LstTrxElapseTm"), QStringLiteral("95"));
    EXPECT_EQ(BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current()).mid(121, 4), QStringLiteral("0095"));
}

TEST_F(TeskMessagesTest, AccountsBySourceAndCard)
{
    // The expected text covers 32 characters: one for the first type, 12 for its account, one for
    // the second type, six for the BIN and 12 for the second account.
    struct Case
    {
        int accType;
        const char *accNo;
        const char *pan; // "" no card
        const char *expected; // 43..74: type 1, account 1, type 2, BIN, account 2
    };
    // With a card, the length of its number decides the second type: 16 digits give 3, 12 give 2
    // and 10 give 1. For 16 digits the last ten are used and filled, so 4123456789012345 becomes
    // 006789012345. Without a card the second account follows the first. The unknown type 7 is
    // sent as type 1.
    const Case cases[] = {
        { 1, "1234567890", "", "1001234567890" "1" "024000" "001234567890" },
        { 1, "1234567890", "4123456789012345", "1001234567890" "3" "024000" "006789012345" },
        { 2, "123456789012", "", "2123456789012" "2" "024000" "123456789012" },
        { 2, "123456789012", "9876543210", "2123456789012" "1" "024000" "009876543210" },
        { 3, "4000123456789012", "", "3123456789012" "3" "024000" "003456789012" },
        { 3, "4000123456789012", "987654321098", "3123456789012" "2" "024000" "987654321098" },
        { 7, "12345", "", "1000000012345" "1" "024000" "000000012345" },
    };
    for (const Case &c : cases) {
        // Clears the deposit first, so that a card number or account of the case before cannot
        // leak into this one.
        ClearTrans(deposit);
        tr.lngacctype = c.accType;
        tr.straccno = QString::fromLatin1(c.accNo);
        tr.strpancard = QString::fromLatin1(c.pan);
        // The flag must agree with the number: a case with an empty card number is a deposit made
        // without a card.
        tr.blncardaccess = !tr.strpancard.isEmpty();
        const QString text = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
        // No case sets a card BIN, so this field reads 024000 throughout, with or without a card.
        EXPECT_EQ(text.mid(42, 32), QString::fromLatin1(c.expected)) << c.accType << " " << c.pan;
        EXPECT_EQ(text.size(), 144);
    }
}

TEST_F(TeskMessagesTest, TooLongValuesAreNeverCutButRefused)
{
    tr.lngacctype = 2;
    tr.straccno = QStringLiteral("123456789012");
    // 21 characters for a field of 20. The builder writes them in full, which makes the text one
    // character too long, and validation refuses it. A cut reference would pass unnoticed as a
    // different one.
    tr.strrefno = QStringLiteral("123456789012345678901");
    EXPECT_FALSE(ValidateDepositRequest(BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current())));
    // Cleared so that the second refusal can only come from the amount, whose 11 digits do not fit
    // a field of 10.
    tr.strrefno.clear();
    tr.curttlamt = 12345678901;
    EXPECT_FALSE(ValidateDepositRequest(BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current())));
}

TEST_F(TeskMessagesTest, AccountExceptionRequest)
{
    cardDeposit();
    // A BIN of four digits is filled with zeros on the right, to 412300. Accounts are filled on
    // the left, so the two must not share one filling rule.
    tr.strcardbin = QStringLiteral("4123");
    const QString text = BuildAEXText(QStringLiteral("2010"), deposit, TeskTerminal::current());
    // Unlike a deposit request, this one does not repeat the terminal after the head. With its 79
    // characters of body it is 102 long.
    const QString expected = QStringLiteral("AAEX") + Head + QStringLiteral("024") + QStringLiteral("2")
        + QStringLiteral("123456789012") + QStringLiteral("3") + QStringLiteral("412300")
        + QStringLiteral("006789012345") + QStringLiteral("01") + QStringLiteral("0") + QStringLiteral("2812")
        + QStringLiteral("C") + QString(15, QLatin1Char('0')) + QStringLiteral("2010") + QStringLiteral("05")
        + QStringLiteral("ABC12          ");
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(ValidateAexRequest(text));
}

TEST_F(TeskMessagesTest, HeadOnlyAndShortRequests)
{
    const QDateTime lastReply(QDate(2026, 3, 5), QTime(14, 3, 9));
    // A two-character id shows which builders fill it to four digits. Head holds 0001, so the
    // comparisons below fail for a builder that does not.
    SP.strMachID = QStringLiteral("01");
    // The machine exception and the parameter download give a numeric id four digits.
    EXPECT_EQ(BuildOEXText(QStringLiteral("2037"), lastReply, TeskTerminal::current()),
              QStringLiteral("AOEX") + Head + QStringLiteral("2037") + QString(14, QLatin1Char('0')));
    // Code 2116 carries the time of the last reply, 20260305140309. Code 2037 above was given the
    // same time and still sends 14 zeros.
    EXPECT_EQ(BuildOEXText(QStringLiteral("2116"), lastReply, TeskTerminal::current()),
              QStringLiteral("AOEX") + Head + QStringLiteral("2116") + QStringLiteral("20260305140309"));
    // A null time must give 14 zeros too, so that the request keeps its length.
    EXPECT_EQ(BuildOEXText(QStringLiteral("2011"), QDateTime(), TeskTerminal::current()),
              QStringLiteral("AOEX") + Head + QStringLiteral("2011") + QString(14, QLatin1Char('0')));
    EXPECT_EQ(BuildRADText(TeskTerminal::current()), QStringLiteral("ARAD") + Head);
    EXPECT_TRUE(ValidateRequest(QStringLiteral("ARAD"), BuildRADText(TeskTerminal::current())));
    // The others carry the id as it is, and a two-character one is refused.
    EXPECT_FALSE(ValidateRequest(QStringLiteral("ACLT"), BuildCLTText(TeskTerminal::current())));
    // Back to four characters, because the remaining builders take the id as it stands.
    SP.strMachID = QStringLiteral("0001");
    EXPECT_EQ(BuildCLTText(TeskTerminal::current()), QStringLiteral("ACLT") + Head);
    // The name is filled with blanks to 30 characters, 6 and 24 here, before the closing 0000.
    EXPECT_EQ(BuildRQTText(QStringLiteral("TOTALS"), TeskTerminal::current()),
              QStringLiteral("ARQT") + Head + QStringLiteral("TOTALS") + QString(24, QLatin1Char(' '))
                  + QStringLiteral("0000"));
}

TEST_F(TeskMessagesTest, StatisticsFillCopiesTheTextsOwnTail)
{
    QString statistics;
    // The letters repeat after 26, so the 18 characters compared below are all different and a
    // copy taken from a neighbouring place would not match.
    for (int i = 0; i < 110; ++i)
        statistics += QChar(QLatin1Char('A' + i % 26));
    // Type, head and 110 characters of statistics make 133. The 18 missing up to 151 are copied
    // from the 18 just before them, index 115 to 132.
    const QString text = BuildCQSText(statistics, TeskTerminal::current());
    ASSERT_EQ(text.size(), 151);
    EXPECT_EQ(text.left(133), QStringLiteral("ACQS") + Head + statistics);
    EXPECT_EQ(text.mid(133, 18), text.mid(115, 18));
    EXPECT_TRUE(ValidateRequest(QStringLiteral("ACQS"), text));

    // 151 characters of statistics already pass the full length, so nothing is filled in or cut.
    // The text grows to 174 and is refused.
    const QString longText = BuildCQSText(statistics + QString(41, QLatin1Char('x')), TeskTerminal::current());
    EXPECT_EQ(longText.size(), 174);
    EXPECT_FALSE(ValidateRequest(QStringLiteral("ACQS"), longText));
}

TEST_F(TeskMessagesTest, ProgramVersionIsCutToThreeDigitsAndAShortOneIsRefused)
{
    // Four digits where the head has room for three. The link test lets them through and grows
    // from 23 to 24 characters, while the parameter download keeps the first three, 123.
    SP.intProgramVer = 1234;
    EXPECT_EQ(BuildCLTText(TeskTerminal::current()).size(), 24) << "the link test does not cut the version";
    EXPECT_EQ(BuildRADText(TeskTerminal::current()).mid(8, 3), QStringLiteral("123"));
    // The cut happens on the way into the text. Had it changed the setting, requests built later
    // would carry another version.
    EXPECT_EQ(SP.intProgramVer, 1234) << "the builder writes nothing back into the parameters";
    // A version of two digits is not filled up, so the text stays one character short and is
    // refused.
    SP.intProgramVer = 99;
    EXPECT_FALSE(ValidateRequest(QStringLiteral("ARAD"), BuildRADText(TeskTerminal::current())));
    // The version is valid again below, so the refusal comes from the pocket digit alone, whose
    // value 10 has two digits.
    KioskStatus::instance().pocketDigits[2] = 10;
    SP.intProgramVer = 100;
    EXPECT_FALSE(ValidateRequest(QStringLiteral("ARAD"), BuildRADText(TeskTerminal::current())));
}

TEST(TeskValidation, DepositTextTable)
{
    // The starting point for the table below. It must be valid itself, or the refusals that follow
    // would prove nothing about the one spot changed.
    const QString good = QStringLiteral("ACQD") + Head + QStringLiteral("00010000") + QStringLiteral("00000000")
        + QStringLiteral("024") + QStringLiteral("2123456789012") + QStringLiteral("3412345006789012345")
        + QStringLiteral("0102812C0070000123450") + QString(20, QLatin1Char(' ')) + QStringLiteral("003   0000")
        + QStringLiteral("0005ABC12          ");
    ASSERT_EQ(good.size(), 144);
    ASSERT_TRUE(ValidateDepositRequest(good));
    struct Case
    {
        const char *name;
        // Counted from 1, as positions in the message layout are, so the loop takes one off before
        // it indexes the text.
        int pos; // 1-based
        const char *replacement;
    };
    // Each replacement overwrites as many characters as it has, so the length stays 144 and the
    // refusal comes from the content. Position 40 is the bank code, where 004 is accepted as well
    // as 024, but 003 is not.
    const Case cases[] = {
        { "type", 1, "ACQX" },        { "status 4", 15, "4" },      { "status not a digit", 16, "x" },
        { "zeros", 33, "1" },         { "third bank", 40, "003" },  { "second bank", 40, "004" },
        { "account type 0", 43, "0" }, { "account type x", 56, "x" }, { "card flag", 82, "X" },
        { "fill 126", 126, "01" },
    };
    for (const Case &c : cases) {
        QString text = good;
        const QString replacement = QString::fromLatin1(c.replacement);
        text.replace(c.pos - 1, replacement.size(), replacement);
        // The name picks out the one row that must pass. Renaming that row without changing this
        // line would turn the expectation round.
        const bool expectValid = QLatin1String(c.name) == QLatin1String("second bank");
        EXPECT_EQ(ValidateDepositRequest(text), expectValid) << c.name;
    }
    // Length and content are both needed: a good text with one character missing fails, and so do
    // 144 blanks.
    EXPECT_FALSE(ValidateDepositRequest(good.left(143)));
    EXPECT_FALSE(ValidateDepositRequest(QString(144, QLatin1Char(' '))));
}

TEST(TeskValidation, AccountExceptionAllowsAccountTypeZeroButNotLetters)
{
    // The first and second account types are both 0 here, a value that the deposit check above
    // refuses.
    const QString good = QStringLiteral("AAEX") + Head + QStringLiteral("0240123456789012") + QStringLiteral("0")
        + QStringLiteral("412300006789012345") + QStringLiteral("0102812C") + QString(15, QLatin1Char('0'))
        + QStringLiteral("2010") + QStringLiteral("03") + Blanks15;
    ASSERT_EQ(good.size(), 102);
    EXPECT_TRUE(ValidateAexRequest(good));
    QString letter = good;
    // Index 26 is the first account type, after 23 characters of type and head and three of the
    // bank code.
    letter[26] = QLatin1Char('x');
    EXPECT_FALSE(ValidateAexRequest(letter));
    QString four = good;
    // Index 39 is the second account type, 13 characters further on. The value 4 is refused where
    // 0 was accepted.
    four[39] = QLatin1Char('4');
    EXPECT_FALSE(ValidateAexRequest(four));
}

TEST(TeskValidation, HostDates)
{
    // The digits are well formed, but 30 February does not exist. The result is an empty text and
    // not a date moved into March.
    EXPECT_EQ(ParseHostDate(QStringLiteral("260230"), QStringLiteral("YYMMDD")), QString());
    // Two-digit years belong to this century, so 99 becomes 2099. The third argument sets the
    // output format, which otherwise is year, month and day with dashes.
    EXPECT_EQ(ParseHostDate(QStringLiteral("991231"), QStringLiteral("YYMMDD"), QStringLiteral("dd/MMM/yyyy")),
              QStringLiteral("31/Dec/2099"));
    // Only the first eight characters are read, so a cut-off with a time behind it can be passed
    // as it is.
    EXPECT_EQ(ParseHostDate(QStringLiteral("202603051800"), QStringLiteral("YYYYMMDD")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(ParseHostDate(QStringLiteral("20261305"), QStringLiteral("YYYYMMDD")), QString());
    // A blank inside the digits is refused and not read as a zero, and an empty input gives an
    // empty result.
    EXPECT_EQ(ParseHostDate(QStringLiteral("2026 305"), QStringLiteral("YYYYMMDD")), QString());
    EXPECT_EQ(ParseHostDate(QString(), QStringLiteral("YYYYMMDD")), QString());
}

TEST(TeskParsers, FullAndTruncatedReplies)
{
    // The head is 21 characters long: terminal 4, date and time 10, message type 3 and reject code
    // 4. With the 75 behind it an accepted reply has 96.
    const QString head = QStringLiteral("00012603051403CQD0000");
    const QString account = QStringLiteral("0000123456789012");
    const QString accepted = head + account + QStringLiteral("Y0000123450202603051800N")
        + QStringLiteral("DEPOSIT ACCEPTED          ") + QString(9, QLatin1Char(' '));
    ASSERT_EQ(accepted.size(), 96);

    struct Case
    {
        int length;
        bool ok;
        const char *account;
        const char *amount;
        const char *narrative;
    };
    // A short reply is reported as failed, but the fields that did arrive are still filled. At 45
    // characters, seven of the ten amount digits are there, 0000123. At 95 the narrative is
    // complete and the reply still fails, because its last field is one short.
    const Case cases[] = {
        { 120, true, "0000123456789012", "0000123450", "DEPOSIT ACCEPTED          " },
        { 96, true, "0000123456789012", "0000123450", "DEPOSIT ACCEPTED          " },
        { 95, false, "0000123456789012", "0000123450", "DEPOSIT ACCEPTED          " },
        { 45, false, "0000123456789012", "0000123", "" },
        { 21, false, "", "", "" },
        { 3, false, "", "", "" },
    };
    for (const Case &c : cases) {
        // Replies longer than 96 get a tail of z, so a parser that read too far would show it in a
        // field.
        QString reply = (accepted + QString(24, QLatin1Char('z'))).left(c.length);
        CqdcReplyRecord record;
        EXPECT_EQ(UnwrapCqdc(reply, record), c.ok) << c.length;
        // The parser cuts the caller's text itself: 120 characters come back as 96. Shorter texts
        // keep their length and are not filled up.
        EXPECT_EQ(reply.size(), std::min(c.length, 96)) << c.length;
        EXPECT_EQ(record.Account, QString::fromLatin1(c.account)) << c.length;
        EXPECT_EQ(record.Amount, QString::fromLatin1(c.amount)) << c.length;
        EXPECT_EQ(record.Narrative, QString::fromLatin1(c.narrative)) << c.length;
        // With three characters, even the terminal is partial and is taken as it came.
        EXPECT_EQ(record.Head.TermNo, QString(head.left(std::min(c.length, 4)))) << c.length;
    }

    // The first 14 characters of the head, terminal and time, are kept, and a new type and reject
    // code follow. The card range block is 80 characters, of which the first eight hold a range
    // here.
    QString rad = head.left(14) + QStringLiteral("RAD0000") + QStringLiteral("41234511") + QString(72, QLatin1Char('0'))
        + QStringLiteral("042") + QStringLiteral("01") + QString(28, QLatin1Char('0')) + QString(8, QLatin1Char(' '))
        + QStringLiteral("202603061700") + QString(9, QLatin1Char(' ')) + QStringLiteral("Y    ");
    ASSERT_EQ(rad.size(), 168);
    RadReplyRecord radRecord;
    EXPECT_TRUE(UnwrapRad(rad, radRecord));
    EXPECT_EQ(radRecord.CardRanges.left(8), QStringLiteral("41234511"));
    // The three digits 042 arrive as the number 42, while the other fields checked here stay text.
    EXPECT_EQ(radRecord.AtsnCounter, 42);
    EXPECT_EQ(radRecord.AdScreens.left(2), QStringLiteral("01"));
    EXPECT_EQ(radRecord.CutOff, QStringLiteral("202603061700"));
    EXPECT_EQ(radRecord.PassCutOff, QStringLiteral("Y"));

    // 20 characters, one short of a head. The call fails, yet the reject code holds the three
    // digits received, so a caller must look at the result before using it.
    QString shortOex = QStringLiteral("00012603051403OEX000");
    HeadReplyRecord headRecord;
    EXPECT_FALSE(UnwrapACQSAEXOEX(shortOex, headRecord));
    EXPECT_EQ(headRecord.Head.RejCd, QStringLiteral("000"));

    // A rejected totals reply, with the code 3001. The seven characters behind the 27 digits of
    // totals must not end up in HostTotals.
    QString totals = QStringLiteral("00012603051403RQT3001202603051800N") + QString(27, QLatin1Char('9'))
        + QStringLiteral("1234567");
    RqtReplyRecord rqt;
    EXPECT_TRUE(UnwrapRqt(totals, rqt));
    EXPECT_EQ(rqt.HostTotals, QString(27, QLatin1Char('9')));
}

} // namespace
