// Account information files from the bank: the import of the four kinds of
// file (accounts or credit cards, full or changes) into the site's database.
// The first byte picks the kind by the file name; the rest is the file. A
// failed import must leave the table as it was.

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/accounts/AccountInfoImport.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TempSite.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

const QString SelectAll = QStringLiteral(
    "SELECT ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, TRANXFLAG FROM ACCNUMBER ORDER BY rowid");

// The same few rows before every input: two accounts and a credit card.
void resetTable(Database &db)
{
    db.execute(QStringLiteral("DELETE FROM ACCNUMBER"));
    const QString insert = QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, "
                                          "LASTUPDATE, TRANXFLAG) VALUES (?, ?, ?, ?, ?, ?)");
    db.execute(insert, { QStringLiteral("123456789012"), QStringLiteral("CHAN TAI MAN"), QStringLiteral("TH"),
                         QStringLiteral("001"), QStringLiteral("20260301"), QStringLiteral("Y") });
    db.execute(insert, { QStringLiteral("987654321098"), QStringLiteral("LEE SIU MING"), QStringLiteral("TH"),
                         QStringLiteral("002"), QStringLiteral("20260302"), QStringLiteral("N") });
    db.execute(insert, { QStringLiteral("4123456789012345"), QStringLiteral("WONG KA YAN"), QVariant(), QVariant(),
                         QStringLiteral("20260303"), QVariant() });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startedSite();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempSite &site = FuzzSupport::startedSite();
    if (size < 1)
        return 0;
    static const char *const prefixes[] = { "ACF", "ACD", "CCF", "CCD", "XYZ" };
    const QString fileName = site.path() + QString::fromLatin1(prefixes[data[0] % 5]) + QStringLiteral("20260305.txt");
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzSupport::bytesOf(data + 1, size - 1));
    file.close();

    Database &db = *gSettings.DBConn;
    resetTable(db);
    const QVector<QVariantList> before = db.query(SelectAll).rows();
    const bool imported = forVellChequeMark(fileName);
    QFile::remove(fileName);
    if (!imported && db.query(SelectAll).rows() != before) {
        std::fprintf(stderr, "A failed account import changed table ACCNUMBER\n");
        std::abort();
    }
    return 0;
}
