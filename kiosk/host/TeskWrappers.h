#pragma once

#include "kiosk/host/TeskMessageRecords.h"

// Request records to request texts: the fields side by side in the order of
// their tables in TeskFields.h, none filled or cut here (the builders fit
// them). *ok tells whether the text has its type's length, which the tables
// give; the client's validation is what refuses a wrong one.

QString HeadText(const TeskRequestHead &head);

QString WrapRadClt(TeskRequestHead &record, bool *ok = nullptr);
QString WrapRqt(RqtRequestRecord &record, bool *ok = nullptr);
// Adds the ACQS fill: a text shorter than 151 characters is extended by its
// own last (151 - length) characters.
QString WrapCqs(CqsRequestRecord &record, bool *ok = nullptr);
QString WrapOex(OexRequestRecord &record, bool *ok = nullptr);
QString WrapCqdCqc(DepositRequestRecord &record, bool *ok = nullptr);
QString WrapAex(AexRequestRecord &record, bool *ok = nullptr);
