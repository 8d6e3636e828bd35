#include "kiosk/foundation/accounts/AccountInfoImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AccountInfoFilingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inbox.isValid());
        ASSERT_TRUE(QDir().mkpath(target));
    }

    QString deliver(const QString &name, const QByteArray &content)
    {
        QFile file(inbox.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // A card record: number, holder's name (70 characters), date of the change.
    static QByteArray record(const QByteArray &number, const QByteArray &name)
    {
        return number + name.leftJustified(70) + "20240601";
    }

    QTemporaryDir inbox;
    const QString target = inbox.filePath(QStringLiteral("Processed/"));
};

} // namespace

// The filed copy of a card file masks each record's card number by its
// columns, whatever the holder's name holds, and keeps every other byte.
TEST_F(AccountInfoFilingTest, TheCardNumberColumnsOfEachRecordAreMaskedAndNothingElse)
{
    const struct
    {
        const char *name;
        QByteArray delivered;
        QByteArray filed;
    } cases[] = {
        { "a name that begins with digits", record("4921873571460987", "1234 TRADING CO") + "\r\n",
            record("492187******0987", "1234 TRADING CO") + "\r\n" },
        { "a name that begins with a long number",
            record("4921873571460987", "5500001111222233 HOLDINGS") + "\r\n",
            record("492187******0987", "5500001111222233 HOLDINGS") + "\r\n" },
        { "a name in the bank's code page, no line end after the last record",
            record("4921873571460987", "\xca\xd8\xc3\xd2 CARDHOLDER") + "\r\n"
                + record("5500001111222233", "D'ARCY"),
            record("492187******0987", "\xca\xd8\xc3\xd2 CARDHOLDER") + "\r\n"
                + record("550000******2233", "D'ARCY") },
        { "a record cut off after the number", QByteArray("5500001111222233D'ARCY CA"),
            QByteArray("550000******2233D'ARCY CA") },
        { "empty lines and the end-of-file byte after the records",
            record("4921873571460987", "SOMSRI") + "\n\r\n\x1a",
            record("492187******0987", "SOMSRI") + "\n\r\n\x1a" },
        // Not a record: the number is not where the layout puts it, so every
        // run of digits long enough to be one is masked.
        { "a line shifted by a blank", " " + record("4921873571460987", "1234 TRADING CO") + "\r\n",
            " " + record("492187**********", "1234 TRADING CO") + "\r\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString delivered = deliver(QStringLiteral("CCF0302.DAT"), c.delivered);
        QString error;
        ASSERT_TRUE(fileAwayAccountInfo(delivered, target, &error)) << error.toStdString();
        EXPECT_EQ(read(target + QStringLiteral("CCF0302.DAT")), c.filed);
        EXPECT_FALSE(QFile::exists(delivered));
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("CCF0302.DAT") })
            << "nothing beside it";
        EXPECT_EQ(QFile::permissions(target + QStringLiteral("CCF0302.DAT"))
                & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                    | QFileDevice::WriteUser),
            QFileDevice::Permissions());
    }
}
