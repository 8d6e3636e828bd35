// The code line of a cheque as the scanner reports it: the record
// ("|" code line "|" document number "|") is stored in the deposit's
// documents, then its code line is checked and split. The printed line is
// outside input: any bytes must give a document number in range or -1, and
// a code line that is accepted is never empty.

#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TempSite.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startedSite();
    for (const char *bank : { "024", "040" })
        gSettings.DBConn->execute(QStringLiteral("INSERT OR IGNORE INTO BANK_BRANCH (BANK_NO, BRANCH_NO) VALUES (?, '001')"),
                                  { QString::fromLatin1(bank) });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::startedSite();
    const QString record = QString::fromLatin1(FuzzSupport::bytesOf(data, size));
    QVector<ChequeDoc> docs(ChequeDocCount);
    const int id = DecodeCodeline(record, docs);
    FuzzSupport::require(id == -1 || (id >= 0 && id < docs.size()), "a document number out of range");
    if (id < 0)
        return 0;
    const QString line = codeLineField(record);
    if (GetCodeLineData(line, docs, id)) {
        const ChequeDoc &doc = docs.at(id);
        FuzzSupport::require(!doc.CodeLine.isEmpty(), "an accepted code line left empty");
    }
    return 0;
}
