#include "E2eFixture.h"

namespace {

// A deposit of 500.00 Tesk authorises; then the customer feeds no cheque.
const QByteArray idleCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ]
})";

} // namespace

// The scanner reports that nothing was inserted in time (the rig's wait for
// the first cheque is 2 s): the deposit is closed at once as cancelled at
// the host, with its journal block and its end, and the kiosk goes back to
// its welcome screen.
TEST_F(E2eTest, ACustomerWhoFeedsNothingHasTheDepositCancelled)
{
    startAll({}, idleCustomer);
    ASSERT_TRUE(waitForClosedDeposits(1)) << "the deposit is never closed";
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "the kiosk does not come back to its welcome screen";

    EXPECT_TRUE(holdsInOrder(rig->screensShown(), { "A01A", "K01", "A03", "F01", "A01A" }))
        << rig->screensShown().join(u' ').toStdString();
    const QByteArrayList completions = requestsOfType(*rig, "ACQC");
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions.first().contains("4053")) << completions.first().toStdString();
    EXPECT_TRUE(completions.first().contains("0000050000")) << completions.first().toStdString();

    Recordset head = rig->database().query(QStringLiteral("SELECT TTL_CHQ, CAS_PRINT, JOX_SENT, END_TM FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    EXPECT_EQ(head.field(0).toInt(), 0);
    EXPECT_EQ(head.field(1).toInt(), 0);
    EXPECT_EQ(head.field(2).toInt(), 0);
    EXPECT_FALSE(head.field(3).toString().isEmpty());
    EXPECT_TRUE(holdsInOrder(eventLogCodes(*rig), { "T 1", "T 2269", "T 16" })) << eventLogCodes(*rig).join(u' ').toStdString();
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("NO OF CHEQUE IN 1ST ATTEMPT\r\n  ACCEPTED =  000  REJECTED =  000\r\n")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("TRANSACTION CANCELLED\r\n"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("              4053\r\nCAS PRINTED: N\r\n"))) << journal.toStdString();
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE QUEUE_POS > 0")).toInt(), 0);
}
