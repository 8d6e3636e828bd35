#pragma once

#include <QString>

// The batch description of one deposit for the bank's cheque archive: the
// deposit's head and one fixed-layout line per cheque, read from TRANS_HEAD
// and TRANS_DET through the program's connection. Lines end with CR LF and
// the text ends right after "</Batch>".
//
// The deposit is the one of headId, machId (as stored) and transDate (its
// transaction date, "YYYY-MM-DD"); transNo is its transaction number in
// decimal and bussDate its business date, which name its images. Any failure
// (no connection, no cheque rows, a cheque count that does not match the
// rows, a value that does not convert) writes one error entry and gives an
// empty text: the caller must not send the batch.
QString doBatchXML(int headId, const QString &transNo, const QString &machId, const QString &transDate,
    const QString &bussDate);

// The character data of an element: "&", "<" and ">" escaped, and the
// characters an XML document cannot hold left out.
QString escapeXmlText(const QString &text);
