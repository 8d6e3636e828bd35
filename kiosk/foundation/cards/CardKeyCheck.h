#pragma once

#include <QString>

class Database;

// Whether the loaded card key is the key of the site's database: the
// database keeps the key's check value (table CARD_KEY). With any other key
// no card row would be found and every number sealed under it would be lost
// to the site's own key.
class CardKeyCheck
{
public:
    enum class Result { Matches, Differs, Failed };

    // Compares the loaded key with the database's check value. A database
    // that keeps none gets the loaded key's once the key has opened one of
    // its sealed card numbers: Differs when it does not. Without a sealed
    // number to open, a database that keeps none but holds card rows under
    // a key (keyed hashes of card numbers) cannot tell its key from another:
    // Differs as well, since any key taken there would lose those rows.
    static Result check(Database &db, QString *error);

    // The upgrade that makes the check value's table gives the database the
    // loaded key's value, unless the key fails to open a sealed number: the
    // key the site ran with until then is the one its card rows were kept
    // under. Without a key nothing is kept (start-up then refuses).
    static bool adoptOnUpgrade(Database &db, QString *error);

    // Keeps a key's check value as the database's.
    static bool record(Database &db, const QString &checkValue, QString *error);

private:
    // Matches when the loaded key opens a sealed card number (*opened) or
    // there is none; Differs when it fails to open one.
    static Result opensSealedNumbers(Database &db, bool *opened, QString *error);
};
