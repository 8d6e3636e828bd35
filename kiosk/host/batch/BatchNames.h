#pragma once

#include <QString>

// Names shared by the cheque images, the batch XML, the zip and its marker,
// so every file of one deposit carries the same key.

// A number kept as text, written with at least width digits: leading zeros
// are dropped, then the number is padded on the left. A text that is not all
// digits comes back trimmed and otherwise unchanged.
QString FormatDigits(const QString &text, int width);

// The business date ("YYYY-MM-DD") as "ddMMyy", the machine id as two digits
// at least and the transaction number as six: "12081007000042".
QString BatchName(const QString &bussDate, const QString &machId, int transNo);

// The failed-batch marker: "CQ" + business date "yyyyMMdd" + "_" + the machine
// id as stored + "_" + the transaction number as six digits + ".WTF".
QString WtfMarkerName(const QString &bussDate, const QString &machId, int transNo);
