/*
 * Checks how forVellChequeMark loads account and card files into the ACCNUMBER table, and when it
 * must refuse one. Tests start with two account rows and one card row in the table, put a file
 * into a temporary inbox with deliver() or write(), run the import and compare the table, the log
 * or both with what is expected. The first three letters of the file name choose the kind: ACF and
 * CCF are full files, ACD and CCD carry changes. A refused file must change no row, which is
 * checked by comparing table() before and after. takeLog() also empties the log, so calling it
 * before an import drops earlier lines.
 */
#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "tests/kiosk/foundation/RulesSite.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

class AccountInfoImportTest : public RulesSite
{
protected:
    // The base class goes first because insertEarlierRows() needs the database it sets up.
    void SetUp() override
    {
        RulesSite::SetUp();
        ASSERT_TRUE(inbox.isValid());
        insertEarlierRows();
    }

    // What an earlier import left: two accounts and a card.
    void insertEarlierRows()
    {
        // This number comes back in the full and the changes account fixtures, so it shows an
        // existing row being replaced or updated.
        exec(QStringLiteral("INSERT INTO ACCNUMBER VALUES ('123456782001', 'OLD NAME', 'TH', "
                            "'Z99', '20240101', '')"));
        // No fixture holds this number, so it tells the two kinds apart: a full account file
        // removes it, a changes file leaves it.
        exec(QStringLiteral("INSERT INTO ACCNUMBER VALUES ('900000000009', 'GONE ACCOUNT', 'TH', "
                            "'Z99', '20240101', '')"));
        // Only three columns are named, so country, officer and flag stay NULL. That is how a card
        // row looks beside an account row, and table() shows those columns as "~".
        exec(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) "
                            "VALUES (?, 'OLD CARDHOLDER', '20240101')"),
            { card(QStringLiteral("4111112222333344")) });
    }

    // The fixture under the name the import takes its kind from.
    QString deliver(const QString &fixture, const QString &fileName)
    {
        const QString target = inbox.filePath(fileName);
        // QFile::copy does not overwrite, so a file left under the same name would make the copy
        // fail.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(FOUNDATION_FIXTURES) + fixture, target));
        return target;
    }

    // Writes content byte for byte, for records that no fixture holds. WriteOnly truncates, so a
    // loop may reuse one name. The file is closed when the function returns, so the import sees
    // all of it.
    QString write(const QString &fileName, const QByteArray &content)
    {
        QFile file(inbox.filePath(fileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Every row, in a fixed order, as "number|name|country|officer|update|flag"
    // with NULL shown as "~".
    QStringList table()
    {
        QStringList rows;
        // The rowid settles the order of rows with equal numbers, so two snapshots of an unchanged
        // table compare equal even if a number were there twice.
        Recordset rs = GetRst(db(),
            QStringLiteral("SELECT ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, "
                           "TRANXFLAG FROM ACCNUMBER ORDER BY ACCNUMBER, rowid"));
        for (; !rs.EOF_(); rs.MoveNext()) {
            QStringList row;
            // NULL and an empty string must stay distinct here: an earlier account row ends in "|"
            // for its empty flag, a card row in "|~".
            for (int i = 0; i < 6; ++i)
                row << (rs.field(i).isNull() ? QStringLiteral("~") : rs.field(i).toString());
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The import stores the name with its padding, so expected rows need all 70 columns, and
    // records built by hand need them to keep the later fields in place.
    static QString name70(const QString &name) { return name.leftJustified(70); }
    // What the table holds of a card number: its keyed hash.
    static QString card(const QString &number) { return CardKeys::lookupKey(number); }

    // Made anew for each test and deleted with its files afterwards.
    QTemporaryDir inbox;
};

// The leading "- " marks an ordinary log line; errors start with "E ".
const QString Success
    = QStringLiteral("- Update DD or CC Account Information File SUCCESSFULLY!!!");

// A full file replaces the rows of its own kind and leaves the other kind alone, while a changes
// file only updates or adds the numbers it holds. After ACF the row 900000000009 is gone but the
// card remains; after ACD that row is still there, 123456782001 has its new values and
// 567890120005 is added.
TEST_F(AccountInfoImportTest, ImportTablePerFileKind)
{
    struct Case
    {
        const char *fixture;
        const char *fileName;
        // The whole table after the import, so rows that should have stayed or gone are checked as
        // well. A record flagged "D" is stored with its flag, not deleted.
        QStringList rows;
    };
    const QList<Case> cases = {
        { "accounts_full.dat", "ACF20240615.DAT",
            {
                "123456782001|" + name70("SOMCHAI JAIDEE") + "|TH|A01|20240601| ",
                "234567891002|" + name70("O'BRIEN TRADING CO") + "|TH|B02|20240602|D",
                "345678900003|" + name70("LIM WEI") + "|SG|C03|20240603| ",
                card("4111112222333344") + "|OLD CARDHOLDER|~|~|20240101|~",
            } },
        { "cards_full.dat", "CCF20240615.DAT",
            {
                "123456782001|OLD NAME|TH|Z99|20240101|",
                card("5500001111222233") + "|" + name70("D'ARCY CARD") + "|~|~|20240602|~",
                "900000000009|GONE ACCOUNT|TH|Z99|20240101|",
                card("4111112222333344") + "|" + name70("SOMSRI CARDHOLDER") + "|~|~|20240601|~",
            } },
        { "accounts_changes.dat", "ACD20240615.DAT",
            {
                "123456782001|" + name70("SOMCHAI JAIDEE UPDATED") + "|TH|A09|20240610|D",
                card("4111112222333344") + "|OLD CARDHOLDER|~|~|20240101|~",
                "567890120005|" + name70("NEW ACCOUNT") + "|TH|A05|20240610| ",
                "900000000009|GONE ACCOUNT|TH|Z99|20240101|",
            } },
        { "cards_changes.dat", "CCD20240615.DAT",
            {
                "123456782001|OLD NAME|TH|Z99|20240101|",
                card("4111112222333344") + "|" + name70("SOMSRI RENAMED") + "|~|~|20240610|~",
                card("6011000011112222") + "|" + name70("NEW CARDHOLDER") + "|~|~|20240610|~",
                "900000000009|GONE ACCOUNT|TH|Z99|20240101|",
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        // Each case must start from the same three rows, not from what the case before it
        // imported.
        exec(QStringLiteral("DELETE FROM ACCNUMBER"));
        insertEarlierRows();
        takeLog();
        EXPECT_TRUE(forVellChequeMark(
            deliver(QString::fromLatin1(c.fixture), QString::fromLatin1(c.fileName))));
        QStringList expected = c.rows;
        // Card rows are keyed by a hash, so where they sort does not follow the card number.
        // Sorting both lists the same way takes the order out of the comparison.
        expected.sort();
        QStringList actual = table();
        actual.sort();
        EXPECT_EQ(actual, expected);
        EXPECT_TRUE(takeLog().contains(Success));
    }
}

TEST_F(AccountInfoImportTest, EmptyFileChangesNothing)
{
    const QStringList before = table();
    for (const QString &name :
        { QStringLiteral("ACF1.DAT"), QStringLiteral("CCF1.DAT"), QStringLiteral("ACD1.DAT") }) {
        EXPECT_TRUE(forVellChequeMark(deliver(QStringLiteral("empty.dat"), name)));
        EXPECT_EQ(table(), before);
        EXPECT_EQ(takeLog(), QStringList({ Success }));
    }
}

// The kind is matched with regard to case, so "acf" is refused although the content is a good
// account file. A name shorter than three letters must work too: "AC" is logged as "E AC - Unknown
// file type".
TEST_F(AccountInfoImportTest, FileOfNoKnownKindIsRefused)
{
    const QStringList before = table();
    for (const QString &name :
        { QStringLiteral("acf20240615.DAT"), QStringLiteral("XYZ.DAT"), QStringLiteral("AC") }) {
        EXPECT_FALSE(forVellChequeMark(deliver(QStringLiteral("accounts_full.dat"), name)));
        EXPECT_EQ(takeLog(),
            QStringList(
                { QStringLiteral("E ") + name.left(3) + QStringLiteral(" - Unknown file type") }));
    }
    // The name starts with a known kind, so this refusal comes from the missing file alone.
    EXPECT_FALSE(forVellChequeMark(inbox.filePath(QStringLiteral("ACF_MISSING.DAT"))));
    EXPECT_EQ(takeLog(),
        QStringList({ QStringLiteral("E ") + inbox.filePath(QStringLiteral("ACF_MISSING.DAT"))
            + QStringLiteral(" - File not found!!!") }));
    EXPECT_EQ(table(), before);
}

TEST_F(AccountInfoImportTest, UnreadableLineLeavesTheTableAsItWas)
{
    const QStringList before = table();
    EXPECT_FALSE(forVellChequeMark(
        deliver(QStringLiteral("unreadable_line.dat"), QStringLiteral("ACF20240615.DAT"))));
    EXPECT_EQ(table(), before);
    const QStringList lines = takeLog();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("E Error Number: ")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("Line 2 of ")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Procedure: forVellChequeMark")));
    EXPECT_FALSE(lines.contains(Success));
}

TEST_F(AccountInfoImportTest, AFileWithOneBadRecordLeavesTheTableAsItWas)
{
    // The columns are number 12, name 70, country 2, officer 3, date 8 and flag 1, together 96. A
    // card record has number 16, name 70 and date 8, together 94. The cases below cut and patch at
    // these offsets.
    const QByteArray account = "567890120005" + name70(QStringLiteral("NEW ACCOUNT")).toLatin1() + "THA0520240610 ";
    const QByteArray cardRecord = "6011000011112222" + name70(QStringLiteral("NEW CARDHOLDER")).toLatin1() + "20240610";
    ASSERT_EQ(account.size(), 96);
    ASSERT_EQ(cardRecord.size(), 94);
    struct Case
    {
        const char *what;
        const char *fileName;
        QByteArray content;
        // A part of the message that shows which check refused the record, so a case cannot pass
        // because of some other fault.
        const char *fault;
    };
    // Where a field is at fault the length stays right, so the field's own check has to catch it.
    // The date starts at 12 + 70 + 2 + 3 = 87, and "2024-6-1" is 8 characters like the date it
    // replaces; the country starts at 82, and column 20 lies within the name. Several cases put a
    // good record before the bad one, to show that it is not kept.
    const Case cases[] = {
        { "random text", "ACF1.DAT", "THIS IS NOT AN ACCOUNT FILE, ONLY SOME TEXT\r\n", "characters instead of 96" },
        { "cut off mid-record", "ACF2.DAT", account + "\r\n" + account.left(40), "40 characters" },
        { "a blank line", "ACF3.DAT", account + "\r\n\r\n" + account + "\r\n", "0 characters" },
        { "a longer record", "ACD4.DAT", account + "X\r\n", "97 characters" },
        { "letters in the number", "ACF5.DAT", "56789O120005" + account.mid(12) + "\r\n", "account number" },
        { "a date that is no date", "ACF6.DAT", account.left(87) + "2024-6-1" + account.right(1), "last change" },
        { "a country that is no code", "ACF7.DAT", account.left(82) + "1H" + account.mid(84), "country" },
        { "a control character in the name", "ACF8.DAT", account.left(20) + '\t' + account.mid(21), "not text" },
        { "a card file cut off", "CCF1.DAT", cardRecord + "\r\n" + cardRecord.left(70) + "\r\n", "70 characters" },
        { "a card number of 15 digits", "CCD2.DAT", cardRecord.left(15) + " " + cardRecord.mid(16), "card number" },
        { "an account record in a card file", "CCF3.DAT", account, "96 characters instead of 94" },
    };
    const QStringList before = table();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        takeLog();
        EXPECT_FALSE(forVellChequeMark(write(QString::fromLatin1(c.fileName), c.content)));
        EXPECT_EQ(table(), before);
        const QString log = takeLog().join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QStringLiteral(" is not a record of its kind: "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.fault))) << log.toStdString();
        // The message about a bad card record must describe the fault without quoting the line,
        // since the record cut off at 70 characters still begins with its full number.
        EXPECT_FALSE(log.contains(QStringLiteral("6011000011112222"))) << "a record's card number reached the log";
        EXPECT_FALSE(log.contains(Success));
    }
}

// Files from the bank's systems may end with an empty line or with the
// end-of-file byte (0x1A): after the last record those are no record. Inside
// the file they still are a fault.
TEST_F(AccountInfoImportTest, EmptyLinesAndTheEndOfFileByteAreTakenAfterTheLastRecordOnly)
{
    const QByteArray first = "567890120005" + name70(QStringLiteral("NEW ACCOUNT")).toLatin1() + "THA0520240610 ";
    const QByteArray second = "678901230006" + name70(QStringLiteral("OTHER ACCOUNT")).toLatin1() + "THA0620240611D";
    // There is no line end after the second record, so each case adds exactly the ending it is
    // about.
    const QByteArray records = first + "\r\n" + second;
    const QStringList imported = {
        "567890120005|" + name70(QStringLiteral("NEW ACCOUNT")) + "|TH|A05|20240610| ",
        "678901230006|" + name70(QStringLiteral("OTHER ACCOUNT")) + "|TH|A06|20240611|D",
    };
    const struct
    {
        const char *what;
        QByteArray content;
        bool taken;
    } cases[] = {
        { "an empty line at the end", records + "\r\n\r\n", true },
        { "empty lines ending in LF alone", records + "\n\n\n", true },
        { "the end-of-file byte after the last line end", records + "\r\n\x1A", true },
        { "the end-of-file byte right after the last record", records + "\x1A", true },
        { "an empty line, then the end-of-file byte", records + "\r\n\r\n\x1A", true },
        { "an empty line between records", first + "\r\n\r\n" + second + "\r\n", false },
        { "the end-of-file byte between records", first + "\r\n\x1A\r\n" + second + "\r\n", false },
        { "a record after the end-of-file byte", records + "\x1A" + first, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // With the table emptied, an accepted file must leave exactly the two records and a
        // refused one nothing at all.
        exec(QStringLiteral("DELETE FROM ACCNUMBER"));
        EXPECT_EQ(forVellChequeMark(write(QStringLiteral("ACF9.DAT"), c.content)), c.taken);
        EXPECT_EQ(table(), c.taken ? imported : QStringList());
    }
}

// The import must decode the name from the code page while it still cuts the fields by bytes.
TEST_F(AccountInfoImportTest, AnAccountFileInTheBanksThaiCodePageKeepsItsNames)
{
    // TIS-620 puts the Thai letters U+0E01..U+0E5B on the bytes 0xA1..0xFB.
    const QString thaiName = QStringLiteral("สมชาย ใจดี จำกัด");
    QByteArray tis620;
    // Thai letters move down to single bytes and the blanks stay as they are: U+0E2A becomes 0x2A
    // + 0xA0 = 0xCA. With one byte for each character, padding to 70 bytes also gives 70
    // characters.
    for (const QChar c : thaiName)
        tis620 += c.unicode() >= 0x0E01 ? char(c.unicode() - 0x0E00 + 0xA0) : char(c.unicode());
    const QByteArray record = "678901230006" + tis620.leftJustified(70) + "THA0620240611 \r\n";
    // The 96 columns of the record and its CR LF.
    ASSERT_EQ(record.size(), 98);

    EXPECT_TRUE(forVellChequeMark(write(QStringLiteral("ACD20240615.DAT"), record)));
    const Recordset rs = GetRst(db(), QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = '678901230006'"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(0).toString(), name70(thaiName));
    EXPECT_TRUE(takeLog().contains(Success));

    // Another code page is a setting; one the system does not know refuses
    // the file rather than guessing.
    site.setIni(QStringLiteral("THAI_DAT"), QStringLiteral("CodePage"), QStringLiteral("NO-SUCH-PAGE"));
    // Taken after the first import, so the Thai row is part of what the refused file must leave
    // alone.
    const QStringList before = table();
    EXPECT_FALSE(forVellChequeMark(write(QStringLiteral("ACD20240616.DAT"), record)));
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(takeLog().join(QLatin1Char('\n')).contains(QStringLiteral("Unknown code page NO-SUCH-PAGE")));
}

// Here the file is good and the database refuses one of its rows. The trigger aborts the insert of
// 567890120005, which the changes fixture adds, and the whole file must be undone with it.
TEST_F(AccountInfoImportTest, RefusedLineLeavesTheTableAsItWas)
{
    exec(QStringLiteral("CREATE TRIGGER refuse_account BEFORE INSERT ON ACCNUMBER WHEN "
                        "NEW.ACCNUMBER = '567890120005' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = table();
    EXPECT_FALSE(forVellChequeMark(
        deliver(QStringLiteral("accounts_changes.dat"), QStringLiteral("ACD20240615.DAT"))));
    EXPECT_EQ(table(), before);
    EXPECT_FALSE(takeLog().contains(Success));

    // The next file is imported normally: nothing of the failed one is left over.
    EXPECT_TRUE(forVellChequeMark(
        deliver(QStringLiteral("cards_changes.dat"), QStringLiteral("CCD20240615.DAT"))));
    // One more row, not two: this file renames the card that is already there and adds one new
    // card.
    EXPECT_EQ(table().size(), before.size() + 1);
}

// Records take effect in file order, and a repeated number must end as one row. The second record
// replaces the name and the country of the first. The lines end in LF alone, which is accepted
// like CR LF.
TEST_F(AccountInfoImportTest, ChangesFileRepeatingANumberEndsWithItsLastRecord)
{
    const QByteArray first
        = "777777777777" + name70("FIRST").toLatin1() + "TH" + "A01" + "20240601" + " ";
    const QByteArray second
        = "777777777777" + name70("SECOND").toLatin1() + "SG" + "A02" + "20240602" + "D";
    EXPECT_TRUE(forVellChequeMark(write(QStringLiteral("ACD2.DAT"), first + "\n" + second + "\n")));
    const Recordset rs
        = GetRst(db(), QStringLiteral("SELECT NAME, COUNTRY FROM ACCNUMBER WHERE ACCNUMBER = ?"),
            { QStringLiteral("777777777777") });
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(0).toString().trimmed(), QStringLiteral("SECOND"));
    EXPECT_EQ(rs.field(1).toString(), QStringLiteral("SG"));
}

// The import has to process events while it works, or the rest of the program would stand still
// during a long file. That lets a timer call the import from within itself, and the inner call
// must be refused without disturbing the outer one.
TEST_F(AccountInfoImportTest, LongFileLetsOtherEventsRun)
{
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(100000000000LL + i)
            + name70(QStringLiteral("HOLDER")).toLatin1() + "TH" + "A01" + "20240601" + " "
            + "\r\n";
    const QString path = write(QStringLiteral("ACF3.DAT"), content);
    // A good file of a known kind, so only the import already running can be the reason for its
    // refusal.
    const QString other = deliver(QStringLiteral("cards_full.dat"), QStringLiteral("CCF3.DAT"));

    bool timerRan = false;
    // Starts as true, so the check below fails unless the inner call really ran and returned
    // false.
    bool secondImport = true;
    // The test runs no event loop of its own before checking timerRan, so this can fire in time
    // only from inside the import below.
    QTimer::singleShot(0, [&] {
        timerRan = true;
        // The account timer firing again meanwhile must not start a second import.
        secondImport = forVellChequeMark(other);
    });
    EXPECT_TRUE(forVellChequeMark(path));
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(secondImport);
    // Only account rows have a country, so the card is not counted. Exactly 5000 also shows that
    // the full file removed the two earlier accounts; otherwise the count would be 5002.
    EXPECT_EQ(
        GetRst(db(), QStringLiteral("SELECT count(*) FROM ACCNUMBER WHERE COUNTRY IS NOT NULL"))
            .field(0)
            .toInt(),
        5000);
}

} // namespace
