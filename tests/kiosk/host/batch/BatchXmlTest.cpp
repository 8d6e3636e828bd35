/*
 * Runs doBatchXML against a small deposit database and compares the text it returns, then checks
 * the name and digit helpers on their own. The fixture stores a deposit and its cheque rows first,
 * and build() then asks for the batch of that deposit, so rows must exist before the call. A batch
 * that cannot be built comes back as an empty string with one log entry, which is why several
 * tests clear logLines just before building. The failure cases share one parameterised body that
 * is driven by a table.
 */
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/host/batch/BatchXml.h"
#include "kiosk/host/batch/BatchNames.h"
#include "tests/kiosk/host/batch/BatchSite.h"

#include <QXmlStreamReader>

namespace {

class BatchXmlTest : public BatchSite
{
protected:
    // Day is passed twice because the fixture's own deposit has the same transaction date and
    // business date. A deposit made after the cut-off needs different values in the last two
    // arguments.
    QString build() { return doBatchXML(HeadId, QString::number(TransNo), MachId, Day, Day); }
};

TEST_F(BatchXmlTest, TwoChequeDepositGivesTheGoldenText)
{
    // Two cheques are declared but no rows are created, so that the test can add its own two with
    // known numbers.
    insertDeposit(2, 0, QStringLiteral("A&B<1>"));
    insertCheque(1, QStringLiteral("01"), QStringLiteral("12345678"));
    insertCheque(2, QStringLiteral("02"), QStringLiteral("654321"));

    // The whole text is compared byte for byte, so element order, padding and CRLF line ends are
    // all fixed here. The 11-digit account is filled to 16 digits and the amount to 13, while the
    // reference is only escaped. The first Chq has 05 before its cheque number and the second
    // starts with the number itself. There is no line break after the closing Batch tag.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<Batch>\r\n"
                                "<TimeStamp>050326090507</TimeStamp>\r\n"
                                "<MachineId>07</MachineId>\r\n"
                                "<DepAccount>0000012345678901</DepAccount>\r\n"
                                "<TotalAmount>0000000001250</TotalAmount>\r\n"
                                "<ChqItem>2</ChqItem>\r\n"
                                "<TelNo>A&amp;B&lt;1&gt;</TelNo>\r\n"
                                "<ChqData>\r\n"
                                "<Chq>0512345678024123000123456701000000000000</Chq>\r\n"
                                "<Chq>654321024123000123456701000000000000</Chq>\r\n"
                                "</ChqData>\r\n"
                                "</Batch>";
    EXPECT_EQ(build().toUtf8(), expected);
}

TEST_F(BatchXmlTest, HostileTextsStayWellFormed)
{
    // The reference would close its own element if it were written unescaped. XML 1.0 does not
    // allow the character \x01 even in escaped form, so the value read back below lacks it and
    // keeps everything else.
    insertDeposit(1, 1, QStringLiteral("</TelNo><x>&\x01\"'"), QStringLiteral("9<>"));
    QXmlStreamReader reader(build());
    QStringList texts;
    while (!reader.atEnd()) {
        // The line breaks between elements also arrive as Characters, so whitespace is skipped to
        // leave just the element values.
        if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace())
            texts << reader.text().toString();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("</TelNo><x>&\"'")));
    EXPECT_TRUE(texts.contains(QStringLiteral("9<>")));
}

TEST_F(BatchXmlTest, ACardPaymentCarriesTheWholeNumberFromItsSealedColumn)
{
    insertDeposit(1, 1);
    creditCard(QStringLiteral("4921875959750987"));
    const QString xml = build();
    EXPECT_TRUE(xml.contains(QStringLiteral("\r\n<DepAccount>4921875959750987</DepAccount>\r\n"))) << xml.toStdString();
    // Comparing with a plain replacement shows that masking changes the number and nothing else in
    // the text: the first six and last four digits stay, and six asterisks replace the middle.
    EXPECT_EQ(maskBatchXmlCardNumber(xml), QString(xml).replace(QStringLiteral("4921875959750987"),
                                                                 QStringLiteral("492187******0987")));

    // A sealed number that does not open under the site's key is no number
    // at all: no batch.
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x33'));
    // Drops what the successful build may have logged, so the count of one below belongs to the
    // failed build alone.
    logLines.clear();
    EXPECT_EQ(build(), QString());
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines.first().contains(QStringLiteral("cannot be unsealed"))) << logLines.first().toStdString();
}

// A blank account is not padded to zeros: three spaces give an empty element, and the element
// itself stays in the text.
TEST_F(BatchXmlTest, EmptyReferenceAndAccountGiveEmptyElements)
{
    insertDeposit(1, 1, QString(), QStringLiteral("   "));
    const QString xml = build();
    EXPECT_TRUE(xml.contains(QStringLiteral("\r\n<DepAccount></DepAccount>\r\n")));
    EXPECT_TRUE(xml.contains(QStringLiteral("\r\n<TelNo></TelNo>\r\n")));
}

// The deposit after the cut-off (business date 6 March) is number 42 of the
// same DT as well; each batch holds its own deposit's cheques.
TEST_F(BatchXmlTest, ADepositSharingDateAndNumberKeepsItsOwnBatch)
{
    // The early deposit has one cheque and the late one two, so a batch that mixed their rows
    // would show in the counts as well as in the cheque numbers.
    insertDeposit(1, 1);
    ASSERT_TRUE(db().execute(
        QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, "
                       "BUSS_DATE, REF_NO) VALUES (?, 2, ?, '2026-03-05 17:45:00', ?, '98765432109', 2, 5000, "
                       "'2026-03-06', 'LATE')"),
        { MachId, Day, TransNo }));
    for (int i = 1; i <= 2; ++i) {
        TransDetRow row;
        row.MACH_ID = MachId;
        row.HEAD_ID = 2;
        row.TRANS_NO = TransNo;
        row.DT = Day;
        // The sequence numbers start at 2001, clear of the 1001 that the fixture's first cheque
        // uses.
        row.SEQ_NO = 2000 + i;
        // The file name starts with the batch name for business date 6 March: 060326, machine 07,
        // number 000042. DT stays at 5 March, so the image names and HEAD_ID are what set these
        // rows apart from the early deposit's.
        row.FRONT = QStringLiteral("06Mar26/06032607000042F0%1.jpg").arg(i);
        row.REAR = QStringLiteral("06Mar26/06032607000042R0%1.jpg").arg(i);
        row.CHQ_NO = QStringLiteral("99999%1").arg(i);
        ASSERT_TRUE(InsertTransDet(row));
    }
    const QString early = build();
    EXPECT_TRUE(early.contains(QStringLiteral("<ChqItem>1</ChqItem>"))) << early.toStdString();
    EXPECT_FALSE(early.contains(QStringLiteral("99999")));
    const QString late = doBatchXML(2, QString::number(TransNo), MachId, Day, QStringLiteral("2026-03-06"));
    EXPECT_TRUE(late.contains(QStringLiteral("<TelNo>LATE</TelNo>"))) << late.toStdString();
    EXPECT_EQ(late.count(QStringLiteral("<Chq>")), 2);
    EXPECT_TRUE(late.contains(QStringLiteral("<Chq>999991")));
    EXPECT_TRUE(late.contains(QStringLiteral("<Chq>999992")));
}

struct FailureCase
{
    const char *name;
    // A negative value means that no deposit is inserted at all.
    int ttlChq;
    int cheques;
    bool renameImages; // image names of another batch
    const char *description;
};

class BatchXmlFailureTest : public BatchXmlTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(BatchXmlFailureTest, GivesNoTextAndOneErrorEntry)
{
    const FailureCase &c = GetParam();
    if (c.ttlChq >= 0) {
        insertDeposit(c.ttlChq, c.cheques);
    }
    if (c.renameImages) {
        // Only the front image of one cheque is renamed. Both rows still exist and the deposit
        // still declares two, yet the build fails, so a row has to carry its batch's image name to
        // count.
        ASSERT_TRUE(db().execute(
            QStringLiteral("UPDATE TRANS_DET SET FRONT = '05Mar26/X.jpg' WHERE SEQ_NO = 1001")));
    }
    logLines.clear();
    EXPECT_EQ(build(), QString());
    // The error has to be logged exactly once, with its description and the procedure name; a
    // second report from a caller further up would break these counts.
    ASSERT_EQ(linesContaining(QStringLiteral(
                  "Unable to generate content for XML for Vell ChequeMark. Error Number: ")),
        1);
    EXPECT_EQ(linesContaining(QString::fromUtf8(c.description)), 1);
    EXPECT_EQ(linesContaining(QStringLiteral("\r\nProcedure: doBatchXML")), 1);
}

// The last argument turns the name field into the test's suffix, so names must be unique and made
// of characters googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, BatchXmlFailureTest,
    ::testing::Values(
        FailureCase { "CountAboveRows", 3, 2, false,
            "Mismatch between ChqItem and ChqData. An empty XML file will be created." },
        FailureCase { "CountBelowRows", 1, 2, false, "Mismatch between ChqItem and ChqData." },
        FailureCase { "ImagesOfAnotherBatch", 2, 2, true, "Mismatch between ChqItem and ChqData." },
        FailureCase {
            "NoDeposit", -1, 0, false, "No record found. An empty XML file will be generated." }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BatchNamesTest, NamesAndDigits)
{
    EXPECT_EQ(BatchName(QStringLiteral("2010-08-12"), QStringLiteral("07"), 42),
        QStringLiteral("12081007000042"));
    // A one-digit machine number is padded to two, so 7 and 07 give the same batch name: 12 08 10
    // for the date, 07, then 000042.
    EXPECT_EQ(BatchName(QStringLiteral("2010-08-12"), QStringLiteral("7"), 42),
        QStringLiteral("12081007000042"));
    // Unlike the batch name, the marker name takes the machine number as it is given: 7 stays 7
    // here.
    EXPECT_EQ(WtfMarkerName(QStringLiteral("2026-03-05"), QStringLiteral("7"), 42),
        QStringLiteral("CQ20260305_7_000042.WTF"));
    // The width is a minimum that the number is brought to, never a limit it is cut to: 007 at
    // width 2 becomes 07, but eleven digits at width 10 stay whole. Surrounding spaces are
    // dropped, while an empty text and one with a non-digit come back unchanged.
    const struct
    {
        const char *in;
        int width;
        const char *out;
    } table[] = {
        { "1", 2, "01" },
        { "0", 2, "00" },
        { "", 2, "" },
        { "007", 2, "07" },
        { "1234567", 10, "0001234567" },
        { "12345678901", 10, "12345678901" },
        { "1?3", 2, "1?3" },
        { " 5 ", 2, "05" },
    };
    for (const auto &row : table)
        EXPECT_EQ(
            FormatDigits(QString::fromLatin1(row.in), row.width), QString::fromLatin1(row.out))
            << row.in;
}

} // namespace
