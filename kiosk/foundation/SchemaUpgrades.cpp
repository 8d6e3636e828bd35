#include "kiosk/foundation/SchemaUpgrades.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardKeyCheck.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>

namespace {

bool failStep(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Applies one change per row of a query; the change gets the row's fields.
bool changeRows(Database &db, const QString &select, const QString &update,
                const std::function<QVariantList(const QVariantList &)> &change, QString *error)
{
    const Recordset rows = db.query(select);
    if (rows.isFailed())
        return failStep(error, rows.error());
    for (const QVariantList &row : rows.rows()) {
        const Recordset result = db.query(update, change(row));
        if (result.isFailed())
            return failStep(error, result.error());
    }
    return true;
}

// Version 2: card numbers leave the tables. A deposit's card number is kept
// masked, the whole number only sealed with the site's card key; the account
// table's card numbers become their keyed hashes; card track data is not kept.
bool cardNumbersAtRest(Database &db, QString *error)
{
    if (!db.executeScript(QStringLiteral("ALTER TABLE TRANS_HEAD ADD COLUMN ACC_NO_SEALED TEXT;"
                                         "UPDATE TRANS_HEAD SET CARD_DDATA = NULL WHERE CARD_DDATA IS NOT NULL;"),
                          error))
        return false;
    // Only rows with card numbers need the key; a site without any upgrades
    // without one.
    const QString cardRows = QStringLiteral(
        " WHERE length(trim(%1)) BETWEEN 13 AND 19 AND trim(%1) NOT GLOB '*[^0-9]*'");
    const Recordset cards = db.query(
        QStringLiteral("SELECT (SELECT count(*) FROM TRANS_HEAD") + cardRows.arg(QStringLiteral("ACC_NO"))
        + QStringLiteral(") + (SELECT count(*) FROM ACCNUMBER") + cardRows.arg(QStringLiteral("ACCNUMBER"))
        + QStringLiteral(")"));
    if (cards.isFailed())
        return failStep(error, cards.error());
    if (cards.field(0).toLongLong() > 0 && !CardKeys::isLoaded())
        return failStep(error, QStringLiteral("The site's card key is needed to upgrade the card numbers"));
    try {
        return changeRows(db,
                          QStringLiteral("SELECT rowid, ACC_NO FROM TRANS_HEAD") + cardRows.arg(QStringLiteral("ACC_NO")),
                          QStringLiteral("UPDATE TRANS_HEAD SET ACC_NO = ?, ACC_NO_SEALED = ? WHERE rowid = ?"),
                          [](const QVariantList &row) {
                              const QString number = row.at(1).toString().trimmed();
                              return QVariantList { MaskCardNumber(number), CardKeys::seal(number), row.at(0) };
                          },
                          error)
            && changeRows(db,
                          QStringLiteral("SELECT rowid, PAN_CARD FROM TRANS_HEAD") + cardRows.arg(QStringLiteral("PAN_CARD")),
                          QStringLiteral("UPDATE TRANS_HEAD SET PAN_CARD = ? WHERE rowid = ?"),
                          [](const QVariantList &row) {
                              return QVariantList { MaskCardNumber(row.at(1).toString()), row.at(0) };
                          },
                          error)
            && changeRows(db,
                          QStringLiteral("SELECT rowid, ACC_NO FROM EVENT_LOG") + cardRows.arg(QStringLiteral("ACC_NO")),
                          QStringLiteral("UPDATE EVENT_LOG SET ACC_NO = ? WHERE rowid = ?"),
                          [](const QVariantList &row) {
                              return QVariantList { MaskCardNumber(row.at(1).toString()), row.at(0) };
                          },
                          error)
            && changeRows(db,
                          QStringLiteral("SELECT rowid, ACCNUMBER FROM ACCNUMBER")
                              + cardRows.arg(QStringLiteral("ACCNUMBER")),
                          QStringLiteral("UPDATE ACCNUMBER SET ACCNUMBER = ? WHERE rowid = ?"),
                          [](const QVariantList &row) {
                              return QVariantList { CardKeys::lookupKey(row.at(1).toString()), row.at(0) };
                          },
                          error);
    } catch (const std::exception &e) {
        return failStep(error, QString::fromUtf8(e.what()));
    }
}

// Version 3: the indexes the reports need over a whole history, with their
// statistics. Built once, at the first start after the upgrade (tens of
// seconds for years of deposits).
bool reportIndexes(Database &db, QString *error)
{
    return db.executeScript(
        QStringLiteral(
            "DROP INDEX IF EXISTS TRANS_HEAD_TM;"
            "CREATE INDEX TRANS_HEAD_TM ON TRANS_HEAD (MACH_ID, TM, HEAD_ID, DT, TRANS_NO, TTL_CHQ);"
            "CREATE INDEX IF NOT EXISTS TRANS_DET_UNREAD_MICR ON TRANS_DET (MACH_ID, DT, TRANS_NO) "
            "WHERE INSTR(MICR, '?') > 0;"
            "DROP INDEX IF EXISTS EVENT_LOG_DEPOSIT;"
            "CREATE INDEX EVENT_LOG_DEPOSIT ON EVENT_LOG (MACH_ID, DT, HEAD_ID, SEVE_LEVEL, LOG_TM);"
            "DROP INDEX IF EXISTS EVENT_LOG_CODE;"
            "CREATE INDEX EVENT_LOG_CODE ON EVENT_LOG (MACH_ID, EXCEP_CODE, LOG_TM);"
            "DROP INDEX IF EXISTS EVENT_LOG_DEPOSIT_CODE;"
            "CREATE INDEX EVENT_LOG_DEPOSIT_CODE ON EVENT_LOG (MACH_ID, DT, HEAD_ID, EXCEP_CODE);"
            // The statistics of the new indexes, before the first report.
            "ANALYZE;"),
        error);
}

// Version 4: the indexes that let a report over a long period read the
// events of its codes first and find each one's deposit from an index alone.
bool depositByCodeIndexes(Database &db, QString *error)
{
    return db.executeScript(
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS TRANS_HEAD_DEPOSIT ON TRANS_HEAD (MACH_ID, DT, HEAD_ID, TM, TRANS_NO);"
            "CREATE INDEX IF NOT EXISTS EVENT_LOG_CODE_DEPOSIT ON EVENT_LOG (MACH_ID, EXCEP_CODE, DT, HEAD_ID);"
            "ANALYZE;"),
        error);
}

// Version 5: a deposit's exception code from the index alone.
bool exceptionCodeIndex(Database &db, QString *error)
{
    return db.executeScript(
        QStringLiteral("DROP INDEX IF EXISTS EVENT_LOG_DEPOSIT;"
                       "CREATE INDEX EVENT_LOG_DEPOSIT ON EVENT_LOG (MACH_ID, DT, HEAD_ID, SEVE_LEVEL, LOG_TM, "
                       "EXCEP_CODE);"
                       "ANALYZE EVENT_LOG_DEPOSIT;"),
        error);
}

// Version 6, its second pass: a cheque row whose key several deposits share
// goes to the one whose business date names the folder of its front image
// ("DDMMMYY\..."), as the kiosk files each deposit's images.
bool chequesByImageFolder(Database &db, QString *error)
{
    const Recordset cheques = db.query(QStringLiteral(
        "SELECT d.rowid, d.FRONT, h.HEAD_ID, h.BUSS_DATE FROM TRANS_DET d JOIN TRANS_HEAD h "
        "ON h.MACH_ID = d.MACH_ID AND h.DT = d.DT AND h.TRANS_NO = d.TRANS_NO "
        "WHERE d.HEAD_ID IS NULL AND d.FRONT <> '' ORDER BY d.rowid"));
    if (cheques.isFailed())
        return failStep(error, cheques.error());
    // Each row's candidates in turn; a row is given a deposit only when one
    // of them, and no other, filed the image.
    QMap<qint64, QVariantList> found;
    for (const QVariantList &row : cheques.rows()) {
        const qint64 rowId = row.at(0).toLongLong();
        const QString folder = row.at(1).toString().section(QRegularExpression(QStringLiteral("[\\\\/]")), 0, 0);
        const QString dateFolder = FormatShortDate(QDate::fromString(row.at(3).toString().left(10), Qt::ISODate));
        if (dateFolder.isEmpty() || folder.compare(dateFolder, Qt::CaseInsensitive) != 0)
            continue;
        found[rowId] << row.at(2);
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it.value().size() != 1)
            continue;
        const Recordset set = db.query(QStringLiteral("UPDATE TRANS_DET SET HEAD_ID = ? WHERE rowid = ?"),
                                       { it.value().first(), it.key() });
        if (set.isFailed())
            return failStep(error, set.error());
    }
    return true;
}

// Version 6: a cheque row names its deposit by the deposit's own key. Rows
// of an older file get the head id of the one deposit their machine, date
// and number find, else of the one whose business date filed their image;
// the rest keep no head id and are named in the log.
bool chequesOfTheirDeposit(Database &db, QString *error)
{
    if (!db.executeScript(
            QStringLiteral(
                "ALTER TABLE TRANS_DET ADD COLUMN HEAD_ID INTEGER;"
                "UPDATE TRANS_DET SET HEAD_ID = (SELECT h.HEAD_ID FROM TRANS_HEAD h WHERE h.MACH_ID = TRANS_DET.MACH_ID "
                "AND h.DT = TRANS_DET.DT AND h.TRANS_NO = TRANS_DET.TRANS_NO) "
                "WHERE (SELECT COUNT(*) FROM TRANS_HEAD h WHERE h.MACH_ID = TRANS_DET.MACH_ID "
                "AND h.DT = TRANS_DET.DT AND h.TRANS_NO = TRANS_DET.TRANS_NO) = 1;"),
            error)
        || !chequesByImageFolder(db, error))
        return false;
    const Recordset left = db.query(QStringLiteral(
        "SELECT MACH_ID, DT, TRANS_NO, COUNT(*), (SELECT COUNT(*) FROM TRANS_HEAD h WHERE h.MACH_ID = d.MACH_ID "
        "AND h.DT = d.DT AND h.TRANS_NO = d.TRANS_NO) FROM TRANS_DET d WHERE HEAD_ID IS NULL "
        "GROUP BY MACH_ID, DT, TRANS_NO ORDER BY DT, MACH_ID, TRANS_NO"));
    if (left.isFailed())
        return failStep(error, left.error());
    for (const QVariantList &row : left.rows()) {
        frmLogger::instance().Warn(
            QStringLiteral("Database upgrade: %1 cheque row(s) of machine %2, date %3, transaction number %4 "
                           "belong to no single deposit (%5 deposits have that key); they keep no head id "
                           "and no deposit lists them")
                .arg(row.at(3).toString(), row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                     row.at(4).toString()));
    }
    return db.executeScript(
        QStringLiteral("DROP INDEX IF EXISTS TRANS_DET_DEPOSIT;"
                       "CREATE INDEX TRANS_DET_DEPOSIT ON TRANS_DET (MACH_ID, DT, HEAD_ID);"
                       "DROP INDEX IF EXISTS TRANS_DET_UNREAD_MICR;"
                       "CREATE INDEX TRANS_DET_UNREAD_MICR ON TRANS_DET (MACH_ID, DT, HEAD_ID) "
                       "WHERE INSTR(MICR, '?') > 0;"
                       "ANALYZE TRANS_DET;"),
        error);
}

// Version 7: the table that keeps the check value of the site's card key
// (the key the site upgrades with, unless it fails to open the sealed card
// numbers), and
// the exception of a deposit interrupted by a restart and closed at the
// next start. Earlier versions logged those as a scanner failure (2291,
// which nothing else logs), so every kill or power cut showed in the
// hardware failure report.
bool cardKeyCheckAndInterruptedDeposits(Database &db, QString *error)
{
    return db.executeScript(
        QStringLiteral("CREATE TABLE IF NOT EXISTS CARD_KEY (CHECK_VALUE TEXT NOT NULL);"
                       "INSERT OR IGNORE INTO ERR_EXCEPTION (EXCEP_CODE, EXCEP_DESC, SCREEN_NO) VALUES "
                       "('2302', 'Deposit interrupted by a restart, closed at start-up', NULL);"
                       "UPDATE EVENT_LOG SET EXCEP_CODE = '2302' WHERE EXCEP_CODE = '2291' AND SEVE_LEVEL = 'T';"),
               error)
        && CardKeyCheck::adoptOnUpgrade(db, error);
}

// Version 8: the reconciliation totals and the terminal statistics count a
// deposit in the period in which it closed: an index by close time.
bool closeTimeIndex(Database &db, QString *error)
{
    return db.executeScript(
        QStringLiteral("CREATE INDEX IF NOT EXISTS TRANS_HEAD_END_TM ON TRANS_HEAD (MACH_ID, END_TM);"
                       "ANALYZE TRANS_HEAD;"),
        error);
}

} // namespace

const std::map<int, SchemaUpgradeStep> &schemaUpgradeSteps()
{
    static const std::map<int, SchemaUpgradeStep> steps {
        { 1, cardNumbersAtRest },
        { 2, reportIndexes },
        { 3, depositByCodeIndexes },
        { 4, exceptionCodeIndex },
        { 5, chequesOfTheirDeposit },
        { 6, cardKeyCheckAndInterruptedDeposits },
        { 7, closeTimeIndex },
    };
    return steps;
}
