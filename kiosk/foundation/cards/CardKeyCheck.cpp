/*
 * Ties the loaded card key to the database through the check value in CARD_KEY. check() compares
 * the two; when no value is kept it looks for other evidence, first a sealed number and then
 * hashed card rows, before it records the loaded key's value. adoptOnUpgrade() relies on the
 * sealed number alone.
 */
#include "kiosk/foundation/cards/CardKeyCheck.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/cards/CardKeys.h"

namespace {

CardKeyCheck::Result failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return CardKeyCheck::Result::Failed;
}

} // namespace

CardKeyCheck::Result CardKeyCheck::check(Database &db, QString *error)
{
    if (!CardKeys::isLoaded())
        return failed(error, QStringLiteral("No card key is loaded"));
    const Recordset kept = db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY"));
    if (kept.isFailed())
        return failed(error, kept.error());
    if (kept.hasRows()) {
        if (kept.field(0).toString() == CardKeys::checkValue())
            return Result::Matches;
        if (error)
            *error = QStringLiteral("The card key is not the key of this database");
        return Result::Differs;
    }
    bool opened = false;
    const Result sealed = opensSealedNumbers(db, &opened, error);
    if (sealed != Result::Matches)
        return sealed;
    // Matches without opened means there was no sealed number to try, so the key is still unproven
    // and the card rows are looked at next.
    if (!opened) {
        // This is the form CardKeys::lookupKey gives a card number: SHA-256 is 32 bytes, hence 64
        // lower-case hex characters. Shorter plain account numbers do not match it.
        const Recordset hashed = db.query(QStringLiteral("SELECT 1 FROM ACCNUMBER WHERE length(ACCNUMBER) = 64 "
                                                         "AND ACCNUMBER NOT GLOB '*[^0-9a-f]*' LIMIT 1"));
        if (hashed.isFailed())
            return failed(error, hashed.error());
        if (hashed.hasRows()) {
            if (error)
                *error = QStringLiteral("The database keeps card rows under a card key but no check value of it: "
                                        "the card key cannot be checked");
            return Result::Differs;
        }
    }
    // Reached when the key has opened a sealed number, or when neither sealed numbers nor hashed
    // rows were found that another key could have made.
    return record(db, CardKeys::checkValue(), error) ? Result::Matches : Result::Failed;
}

// One sealed number stands for all of them. After a failed query *opened is not written, so
// callers set it to false first.
CardKeyCheck::Result CardKeyCheck::opensSealedNumbers(Database &db, bool *opened, QString *error)
{
    const Recordset sealed = db.query(QStringLiteral(
        "SELECT ACC_NO_SEALED FROM TRANS_HEAD WHERE ACC_NO_SEALED IS NOT NULL AND ACC_NO_SEALED <> '' LIMIT 1"));
    if (sealed.isFailed())
        return failed(error, sealed.error());
    *opened = false;
    if (!sealed.hasRows())
        return Result::Matches;
    QString number;
    // Unsealing checks an authentication tag, so a wrong key fails here instead of yielding a
    // garbled number. A damaged text fails the same way and also counts as Differs.
    if (!CardKeys::unseal(sealed.field(0).toString(), &number)) {
        if (error)
            *error = QStringLiteral("The card key does not open the card numbers sealed in this database");
        return Result::Differs;
    }
    *opened = true;
    return Result::Matches;
}

bool CardKeyCheck::adoptOnUpgrade(Database &db, QString *error)
{
    if (!CardKeys::isLoaded())
        return true;
    bool opened = false;
    switch (opensSealedNumbers(db, &opened, error)) {
    case Result::Matches:
        break;
    // The upgrade goes on without a check value, which leaves the verdict to check(). The error
    // text is filled although the answer is true.
    case Result::Differs:
        return true;
    case Result::Failed:
        return false;
    }
    // A plain insert, without the delete that record() does first, so it counts on the table
    // holding no value yet.
    const Recordset added = db.query(QStringLiteral("INSERT INTO CARD_KEY (CHECK_VALUE) VALUES (?)"),
                                     { CardKeys::checkValue() });
    if (added.isFailed()) {
        if (error)
            *error = added.error();
        return false;
    }
    return true;
}

bool CardKeyCheck::record(Database &db, const QString &checkValue, QString *error)
{
    // The delete and the insert are committed together; a delete kept alone would leave the
    // database without a check value.
    Database::Transaction transaction(db);
    const Recordset removed = db.query(QStringLiteral("DELETE FROM CARD_KEY"));
    // A failed delete is carried on as the result of the insert, so the one test below covers both
    // and reports the right error.
    const Recordset added
        = removed.isFailed() ? removed : db.query(QStringLiteral("INSERT INTO CARD_KEY (CHECK_VALUE) VALUES (?)"),
                                                  { checkValue });
    if (added.isFailed() || !transaction.commit()) {
        failed(error, added.isFailed() ? added.error() : QStringLiteral("The card key check value was not kept"));
        return false;
    }
    return true;
}
