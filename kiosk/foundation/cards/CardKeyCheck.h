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
    // that keeps none yet (made before the check value was kept) gets the
    // loaded key's, once the key has opened one of the sealed card numbers
    // (when there are any): Differs when it does not.
    static Result check(Database &db, QString *error);

    // Keeps a key's check value as the database's.
    static bool record(Database &db, const QString &checkValue, QString *error);
};
