#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "platform/KillPoint.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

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

    // Every file in the target folder, by name.
    QMap<QString, QByteArray> targetFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(target).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, read(target + name));
        return files;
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

namespace {

const char *killedAt = nullptr;

void killHere(const char *place)
{
    if (killedAt && std::strcmp(place, killedAt) == 0)
        ::raise(SIGKILL);
}

} // namespace

// Killed at each step of filing a card file over an earlier copy, and filed
// again by the next run: the place holds the earlier copy or the new one,
// whole, never half a copy, and no file holds a number in the clear.
TEST_F(AccountInfoFilingTest, AKillAtAnyStepLeavesNoHalfCopyAndNoNumberInTheClear)
{
    const QByteArray earlier = record("550000******2233", "EARLIER HOLDER") + "\r\n";
    const QByteArray delivered = record("4921873571460987", "1234 TRADING CO") + "\r\n"
        + record("5500001111222233", "SECOND") + "\r\n";
    const QByteArray masked = record("492187******0987", "1234 TRADING CO") + "\r\n"
        + record("550000******2233", "SECOND") + "\r\n";
    const QString filed = target + QStringLiteral("CCF0302.DAT");
    for (const char *place :
        { "card-file-line-masked", "card-file-masked-beside", "card-file-filed" }) {
        SCOPED_TRACE(place);
        QFile earlierCopy(filed);
        ASSERT_TRUE(earlierCopy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlierCopy.write(earlier);
        earlierCopy.close();
        const QString path = deliver(QStringLiteral("CCF0302.DAT"), delivered);

        const pid_t child = ::fork();
        if (child == 0) {
            killedAt = place;
            setKillPointListener(killHere);
            QString error;
            fileAwayAccountInfo(path, target, &error);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the filing was not killed there";

        const QByteArray there = read(filed);
        EXPECT_TRUE(there == earlier || there == masked) << there.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << "the original is gone before it was filed";
        const QMap<QString, QByteArray> files = targetFiles();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            EXPECT_FALSE(file.value().contains("4921873571460987")
                || file.value().contains("5500001111222233"))
                << file.key().toStdString();
        }

        // The next run files it again.
        QString error;
        ASSERT_TRUE(fileAwayAccountInfo(path, target, &error)) << error.toStdString();
        EXPECT_EQ(targetFiles(),
            (QMap<QString, QByteArray> { { QStringLiteral("CCF0302.DAT"), masked } }));
        EXPECT_FALSE(QFile::exists(path));
    }
}
