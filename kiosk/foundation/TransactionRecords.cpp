/*
 * Writes and reads back the rows of a deposit: its head in TRANS_HEAD and its accepted cheques in
 * TRANS_DET. The writers bind their values to positional placeholders and pass through one helper,
 * which uses the shared connection in gSettings and turns a closed one into a logged failure. A
 * credited card number is split on the way in, masked in ACC_NO and sealed in ACC_NO_SEALED, and
 * joined again on the way out. The head row has to be inserted before an update can have any
 * effect, because the update only touches a row that exists.
 */
#include "kiosk/foundation/TransactionRecords.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QVariant>

namespace {

// An empty date is stored as Null, so a missing one is never taken for a date.
QVariant dateValue(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A narrative the card host never gave is stored as Null: a written one, even
// a blank one, tells a deposit the host accepted.
QVariant narrativeValue(const QString &text)
{
    // The test is isNull and not isEmpty: QString() becomes Null, while QString("") is written as
    // an empty text and so still counts as given.
    return text.isNull() ? QVariant() : QVariant(text);
}

// Values are bound by position, so the order of params must follow the question marks in sql. The
// procedure name goes along so that an error entry names the writer that failed and not this
// helper.
bool run(const QString &sql, const QVariantList &params, const QString &procedure)
{
    if (!gSettings.DBConn) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QStringLiteral("The database is not open") }, procedure);
        return false;
    }
    return gSettings.DBConn->execute(sql, params, procedure);
}

// The whole card number credited, for the one reader that needs it back (the
// batch for the image host); nothing for an account number.
QVariant sealedAccount(const QString &accNo)
{
    // Trimmed before sealing, so that blanks around the number do not come back when it is
    // unsealed.
    return isCardNumber(accNo) ? QVariant(CardKeys::seal(accNo.trimmed())) : QVariant();
}

} // namespace

bool InsertTransHead(const TransHeadRecord &rec)
{
    const QString procedure = QStringLiteral("InsertTransHead");
    // Only a new head is refused here; UpdateTransHead and InsertTransDet make no such check, so a
    // deposit already begun can still be completed. A closed connection passes this test and is
    // reported by run.
    if (gSettings.DBConn && gSettings.DBConn->isDamaged()) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"),
                        QStringLiteral("The database failed its check; no new deposit is written into it") },
                      procedure);
        return false;
    }
    // The value list is built inside the try, so an exception thrown while a number is masked or
    // sealed is also logged and returned as false. The bare QVariant() in the list stands at the
    // place of CARD_DDATA; removing it would shift JOX_SENT and ACC_NO_SEALED by one column.
    try {
        // Card numbers are kept masked and card track data not at all; the
        // record in memory keeps them for the deposit's host messages.
        return run(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, ATSN, DT, TM, TRANS_NO, "
                                  "ACC_NO, TTL_CHQ, TTL_AMT, TRANS_TYPE, ACC_TYPE, BUSS_DATE, "
                                  "PAN_CARD, REF_NO, CARD_ACCESS, CAS_PRINT, FST_ACCEPT, FST_ATTEMPT, "
                                  "SND_ACCEPT, SND_ATTEMPT, TRD_ACCEPT, TRD_ATTEMPT, "
                                  "CARD_BIN, CARD_ISSUE, CARD_PINRETRY, CARD_EXP, CARD_DDATA, JOX_SENT, ACC_NO_SEALED) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?)"),
                   { rec.strmachid, rec.intheadid, rec.intatsn, dateValue(rec.strdt), dateValue(rec.strtm),
                     rec.inttransno, maskStoredCardNumber(rec.straccno), rec.intttlchq, rec.curttlamt,
                     rec.strtranstype, rec.lngacctype, dateValue(rec.strbussdate), maskStoredCardNumber(rec.strpancard),
                     rec.strrefno, rec.blncardaccess ? 1 : 0, rec.blncasprint ? 1 : 0, rec.intfstaccept,
                     rec.intfstattempt, rec.intsndaccept, rec.intsndattempt, rec.inttrdaccept, rec.inttrdattempt,
                     rec.strcardbin, rec.strcardissue, rec.strcardpinretry, rec.strcardexp, QVariant(),
                     rec.intjoxsent, sealedAccount(rec.straccno) },
                   procedure);
    } catch (const std::exception &e) {
        logException(e, procedure);
        return false;
    }
}

bool UpdateTransHead(const TransHeadRecord &rec)
{
    const QString procedure = QStringLiteral("UpdateTransHead");
    try {
        // ACC_NO and ACC_NO_SEALED are both set from straccno, so they cannot drift apart: when a
        // card number gives way to an account number, the sealed column goes back to Null. NAR1
        // and END_TM are overwritten each time as well, so the record must still carry a narrative
        // given earlier or it is lost. The three key values come last, for the WHERE clause.
        return run(QStringLiteral("UPDATE TRANS_HEAD SET ATSN = ?, TRANS_NO = ?, ACC_NO = ?, TTL_CHQ = ?, TTL_AMT = ?, "
                                  "TRANS_TYPE = ?, ACC_TYPE = ?, BUSS_DATE = ?, PAN_CARD = ?, REF_NO = ?, "
                                  "CARD_ACCESS = ?, CAS_PRINT = ?, FST_ACCEPT = ?, FST_ATTEMPT = ?, SND_ACCEPT = ?, "
                                  "SND_ATTEMPT = ?, TRD_ACCEPT = ?, TRD_ATTEMPT = ?, NAR1 = ?, END_TM = ?, JOX_SENT = ?, "
                                  "ACC_NO_SEALED = ? WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
                   { rec.intatsn, rec.inttransno, maskStoredCardNumber(rec.straccno), rec.intttlchq, rec.curttlamt,
                     rec.strtranstype, rec.lngacctype, dateValue(rec.strbussdate), maskStoredCardNumber(rec.strpancard),
                     rec.strrefno, rec.blncardaccess ? 1 : 0, rec.blncasprint ? 1 : 0, rec.intfstaccept,
                     rec.intfstattempt, rec.intsndaccept, rec.intsndattempt, rec.inttrdaccept, rec.inttrdattempt,
                     narrativeValue(rec.strnar1), dateValue(rec.strendtm), rec.intjoxsent, sealedAccount(rec.straccno),
                     rec.strmachid, rec.intheadid, rec.strdt },
                   procedure);
    } catch (const std::exception &e) {
        logException(e, procedure);
        return false;
    }
}

// A sealed value that does not open gives false and never falls back to the stored column, which
// holds only the masked number in that case.
bool ReadSealedAccount(const QVariant &sealed, const QVariant &stored, QString *accNo)
{
    // Null or empty means no card number was sealed, so the stored column is already the whole
    // account.
    if (sealed.isNull() || sealed.toString().isEmpty()) {
        *accNo = stored.toString();
        return true;
    }
    return CardKeys::unseal(sealed.toString(), accNo);
}

bool InsertTransDet(const TransDetRow &row)
{
    return run(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, BIN_NO, "
                              "BIN_SEQ_NO, FRONT, REAR, CHQ_NO, CHQ_BANK, CHQ_BRANCH, CHQ_ACC, CHQ_CHECK_DIGIT, "
                              "CHQ_TRX_CD, MICR, CHQ_TYPE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               { row.MACH_ID, row.HEAD_ID, row.TRANS_NO, dateValue(row.DT), row.SORTER_GROUP, row.SEQ_NO, row.BIN_NO,
                 row.BIN_SEQ_NO, row.FRONT, row.REAR, row.CHQ_NO, row.CHQ_BANK, row.CHQ_BRANCH, row.CHQ_ACC,
                 row.CHQ_CHECK_DIGIT, row.CHQ_TRX_CD, row.MICR, row.CHQ_TYPE },
               QStringLiteral("InsertTransDet"));
}

std::optional<TransHeadRecord> ReadTransHead(const QString &machId, int headId, const QString &dt)
{
    // Unlike the writers, this returns without an error entry when the connection is closed.
    if (!gSettings.DBConn)
        return std::nullopt;
    const Recordset row = GetRst(
        *gSettings.DBConn,
        QStringLiteral("SELECT MACH_ID, HEAD_ID, ATSN, DT, TM, TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, TRANS_TYPE, "
                       "ACC_TYPE, BUSS_DATE, PAN_CARD, REF_NO, CARD_ACCESS, CAS_PRINT, FST_ACCEPT, FST_ATTEMPT, "
                       "SND_ACCEPT, SND_ATTEMPT, TRD_ACCEPT, TRD_ATTEMPT, CARD_BIN, CARD_ISSUE, CARD_PINRETRY, "
                       "CARD_EXP, CARD_DDATA, JOX_SENT, NAR1, END_TM, ACC_NO_SEALED FROM TRANS_HEAD "
                       "WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
        { machId, headId, dt });
    if (!row.hasRows())
        return std::nullopt;
    // Null columns come out as empty text or 0, so a date that dateValue stored as Null is an
    // empty string again in the record.
    const auto text = [&row](const char *column) { return row.field(QLatin1String(column)).toString(); };
    const auto number = [&row](const char *column) { return row.field(QLatin1String(column)).toInt(); };
    TransHeadRecord rec;
    rec.strmachid = text("MACH_ID");
    rec.intheadid = number("HEAD_ID");
    rec.intatsn = number("ATSN");
    rec.strdt = text("DT");
    rec.strtm = text("TM");
    rec.inttransno = number("TRANS_NO");
    // A deposit to a card closed after a restart goes to the card host with
    // the card's whole number: the one other reader of the sealed column.
    if (!ReadSealedAccount(row.field(QStringLiteral("ACC_NO_SEALED")), row.field(QStringLiteral("ACC_NO")),
                           &rec.straccno)) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"),
                        QStringLiteral("The deposit's card number cannot be unsealed with the site's card key") },
                      QStringLiteral("ReadTransHead"));
        // The whole read is given up, since a record with a masked number in straccno would look
        // complete to its caller.
        return std::nullopt;
    }
    rec.intttlchq = number("TTL_CHQ");
    // Read as 64 bits because the amount is in cents: an int ends at 2147483647, which is
    // 21,474,836.47.
    rec.curttlamt = row.field(QStringLiteral("TTL_AMT")).toLongLong();
    rec.strtranstype = text("TRANS_TYPE");
    rec.lngacctype = number("ACC_TYPE");
    rec.strbussdate = text("BUSS_DATE");
    // The card number is kept masked; a card payment's is the number it
    // credits.
    rec.strpancard = text("PAN_CARD");
    // Only masked forms can be compared, as PAN_CARD holds nothing more. If 4000001234567890 is
    // credited and PAN_CARD equals its masked form, strpancard becomes the whole number; any other
    // value stays as stored. This needs straccno to be unsealed already.
    if (isCardNumber(rec.straccno) && rec.strpancard == MaskCardNumber(rec.straccno))
        rec.strpancard = rec.straccno;
    rec.strrefno = text("REF_NO");
    rec.blncardaccess = number("CARD_ACCESS") != 0;
    rec.blncasprint = number("CAS_PRINT") != 0;
    rec.intfstaccept = number("FST_ACCEPT");
    rec.intfstattempt = number("FST_ATTEMPT");
    rec.intsndaccept = number("SND_ACCEPT");
    rec.intsndattempt = number("SND_ATTEMPT");
    rec.inttrdaccept = number("TRD_ACCEPT");
    rec.inttrdattempt = number("TRD_ATTEMPT");
    rec.strcardbin = text("CARD_BIN");
    rec.strcardissue = text("CARD_ISSUE");
    rec.strcardpinretry = text("CARD_PINRETRY");
    rec.strcardexp = text("CARD_EXP");
    rec.strcardddata = text("CARD_DDATA");
    rec.intjoxsent = number("JOX_SENT");
    // A Null column gives a null QString, which narrativeValue turns into Null again, so reading a
    // record and updating it does not make the deposit look accepted.
    rec.strnar1 = text("NAR1");
    rec.strendtm = text("END_TM");
    return rec;
}
