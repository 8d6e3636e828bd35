#pragma once

#include <QString>

// The imports of the image host's parameter files. Each tells whether the
// file was good (ok); a bad one is reported as a machine exception and
// leaves the data in force unchanged.
//
// The bank/branch and transaction-code files are a header line, detail lines
// and a trailer ("JOX", count in 17-23, sum in 24-38) that must be the last
// line. The whole table is replaced in one database transaction, which is
// rolled back when any line is bad, any statement fails or the trailer does
// not match, so a file is imported whole or not at all.

// Detail lines: BANK_NO 1-3, BRANCH_NO 4-6 (summed), CURRENCY_CD 7-9. A bad
// file is exception 2287.
void ImportBankBranchFile(const QString &path, bool &ok);

// Detail lines: TRANS_CD 1-2 (summed), CURRENCY_CD 3-5. A bad file is
// exception 2288.
void ImportTransCodeFile(const QString &path, bool &ok);

// The first line only: the sequence prefix (11-12), the lowest (13-19), the
// highest (20-26) and the current sequence number (27-33), handed to
// InitSeqNo; a good copy is imported with the current number 0 so that the
// stored sequence decides where numbering resumes. A bad file is exception
// 2289.
void ImportSorterGroupFile(const QString &path, bool goodCopy, bool &ok);
