// Parameter files of the image host: the bank/branch and transaction-code
// tables (header, detail lines, trailer with count and sum) and the sorter
// group's sequence range. The first byte picks the file; the rest is the
// file. A refused table file must leave its table as it was.

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/host/JoxParameterFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TempSite.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QVector<QVariantList> tableRows(const QString &table)
{
    return gSettings.DBConn->query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid")).rows();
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
    const QString path = site.path() + QStringLiteral("fuzz-param.DAT");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzSupport::bytesOf(data + 1, size - 1));
    file.close();

    bool ok = false;
    const int which = data[0] % 4;
    if (which >= 2) {
        ImportSorterGroupFile(path, which == 3, ok);
    } else {
        const QString table = which == 0 ? QStringLiteral("BANK_BRANCH") : QStringLiteral("CHQ_TRANS_CODE");
        const QVector<QVariantList> before = tableRows(table);
        if (which == 0)
            ImportBankBranchFile(path, ok);
        else
            ImportTransCodeFile(path, ok);
        if (!ok && tableRows(table) != before) {
            std::fprintf(stderr, "A refused parameter file changed table %s\n", qPrintable(table));
            std::abort();
        }
    }
    QFile::remove(path);
    return 0;
}
