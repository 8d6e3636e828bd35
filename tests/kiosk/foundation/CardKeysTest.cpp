/*
 * Checks the ways a card number is kept out of plain storage and print: a keyed hash for look-ups,
 * a sealed text that can be opened again, and masks that leave the first six and last four digits.
 * The key is state shared through CardKeys, so SetUp creates and loads a new one, some tests swap
 * it with setKey, and TearDown clears it before the next test. The mask tests depend on no key and
 * use no fixture.
 */
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CardKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // createKeyFile refuses a path that already exists, so it needs the new temporary folder
        // each test gets.
        ASSERT_TRUE(CardKeys::createKeyFile(keyFile(), &error)) << error.toStdString();
        ASSERT_TRUE(CardKeys::load(keyFile(), &error)) << error.toStdString();
    }
    void TearDown() override { CardKeys::setKey({}); }
    QString keyFile() const { return folder.filePath(QStringLiteral("card.key")); }

    QTemporaryDir folder;
    QString error;
};

TEST_F(CardKeysTest, TheKeyFileIsTheOwnersAloneAndNeverReplaced)
{
    // Taking out the owner and user read and write bits leaves the group, other and execute bits,
    // which must all be off. Qt reports the current user's rights separately from the owner's, so
    // both pairs are allowed.
    EXPECT_EQ(QFile::permissions(keyFile()) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                  | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    EXPECT_FALSE(CardKeys::createKeyFile(keyFile(), &error));
    QFile again(keyFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
}

TEST_F(CardKeysTest, AFileWithoutAKeyIsRefused)
{
    // The 64 letters g fail for their characters, the 40 and 66 letters a for their number, since
    // a is a hexadecimal digit.
    const std::pair<const char *, QByteArray> cases[] = {
        { "empty", QByteArray() },
        { "short", QByteArray(40, 'a') },
        { "not hexadecimal", QByteArray(64, 'g') },
        { "too long", QByteArray(66, 'a') },
    };
    for (const auto &[what, content] : cases) {
        SCOPED_TRACE(what);
        QFile file(folder.filePath(QString::fromLatin1(what)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_FALSE(CardKeys::load(file.fileName(), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(CardKeys::load(folder.filePath(QStringLiteral("missing.key")), &error));
}

TEST_F(CardKeysTest, CardNumbersAreLookedUpByAKeyedHashAndOtherNumbersAsTheyAre)
{
    const QString card = QStringLiteral("4921875959750987");
    const QString key = CardKeys::lookupKey(card);
    EXPECT_EQ(key.size(), 64);
    // A random key may hold any four digits of the card by chance; it must
    // never hold the number itself, nor its last four after its first six.
    EXPECT_FALSE(key.contains(card));
    // mid(6) leaves the ten digits 5959750987, too many to turn up in a 64-character hash by
    // chance in practice.
    EXPECT_FALSE(key.contains(card.mid(6)));
    EXPECT_EQ(CardKeys::lookupKey(QStringLiteral(" 4921875959750987 ")), key);
    EXPECT_NE(CardKeys::lookupKey(QStringLiteral("4921875959750988")), key);
    EXPECT_EQ(CardKeys::lookupKey(QStringLiteral("123456782012")), QStringLiteral("123456782012"));
    // Thirteen digits already count as a card number and are hashed; the twelve above come back as
    // they are.
    EXPECT_NE(CardKeys::lookupKey(QStringLiteral("4921875959750")), QStringLiteral("4921875959750"));

    // Another site's key gives another hash; no key, no look-up.
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x11'));
    EXPECT_NE(CardKeys::lookupKey(card), key);
    CardKeys::setKey({});
    // Without a key a card number throws and is not passed on in plain form. A twelve-digit
    // account needs no key and still works.
    EXPECT_THROW(CardKeys::lookupKey(card), std::exception);
    EXPECT_EQ(CardKeys::lookupKey(QStringLiteral("123456782012")), QStringLiteral("123456782012"));
}

TEST_F(CardKeysTest, ASealedNumberOpensOnlyUnchangedAndWithTheSameKey)
{
    const QString card = QStringLiteral("4921875959750987");
    const QString sealed = CardKeys::seal(card);
    EXPECT_NE(CardKeys::seal(card), sealed) << "every seal takes a new nonce";
    QString opened;
    ASSERT_TRUE(CardKeys::unseal(sealed, &opened));
    EXPECT_EQ(opened, card);

    QString changed = sealed;
    // The new character differs from the old one in either case: A becomes B, and everything else
    // becomes A.
    changed[10] = changed.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(CardKeys::unseal(changed, &opened));
    EXPECT_FALSE(CardKeys::unseal(QStringLiteral("492187******0987"), &opened));
    EXPECT_FALSE(CardKeys::unseal(QStringLiteral("1:"), &opened));
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x11'));
    // The sealed text is unchanged here, so only the other key can make it fail.
    EXPECT_FALSE(CardKeys::unseal(sealed, &opened));
}

TEST(CardMaskTest, MasksHoldForEveryCardLengthAndLeaveAccountsAlone)
{
    struct Case
    {
        const char *text;
        bool card;
        const char *stored;
        const char *shown; // as a receipt prints it
    };
    // Thirteen digits get three stars, 16 get six and 19 get nine, while 12 and 20 digits stay
    // whole. A number grouped with blanks is not a card number to isCardNumber, so the stored form
    // keeps it, but maskCardDigits still stars its digits and leaves the blanks in place.
    const Case cases[] = {
        { "4921875959750", true, "492187***9750", "492187***9750" },
        { "4921875959750987", true, "492187******0987", "492187******0987" },
        { "4921 8759 5975 0987", false, "4921 8759 5975 0987", "4921 87** **** 0987" },
        { "6011875959750987123", true, "601187*********7123", "601187*********7123" },
        { "60118759597509871234", false, "60118759597509871234", "60118759597509871234" },
        { "123456782012", false, "123456782012", "123456782012" },
        { "123-456782-012", false, "123-456782-012", "123-456782-012" },
        { "1234567890", false, "1234567890", "1234567890" },
        { "492187******0987", false, "492187******0987", "492187******0987" },
        { "", false, "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(isCardNumber(text), c.card);
        EXPECT_EQ(maskStoredCardNumber(text), isCardNumber(text) ? QString::fromLatin1(c.stored) : text);
        EXPECT_EQ(maskCardDigits(text), QString::fromLatin1(c.shown));
    }
}

TEST(CardMaskTest, CardNumberRunsInAFileAreMaskedAndEveryOtherByteKept)
{
    // The bytes above 0x7F touch the first number directly and must come through unchanged. One
    // star for each hidden digit keeps the line at its length.
    const QByteArray line = "4921875959750987\xca\xd8\xc3\xd2 CARDHOLDER  20240601 123456782012 6011875959750987123\r\n";
    EXPECT_EQ(maskCardNumberRuns(line),
              QByteArray("492187******0987\xca\xd8\xc3\xd2 CARDHOLDER  20240601 123456782012 601187*********7123\r\n"));
    // A run is judged as a whole: these 20 digits stay, although their first 16 alone would be
    // masked.
    EXPECT_EQ(maskCardNumberRuns("49218759597509871234"), QByteArray("49218759597509871234"));
}

} // namespace
