#pragma once

#include "kiosk/host/TeskMessageRecords.h"

// Reply texts to reply records. Each parser cuts the caller's reply to its
// layout's length and fills the record; a shorter reply gives shorter or
// empty fields and never fails. The result tells whether the reply had at
// least the layout's length.

bool UnwrapRad(QString &reply, RadReplyRecord &record);
bool UnwrapCqdc(QString &reply, CqdcReplyRecord &record);
bool UnwrapCqdcShort(QString &reply, CqdcShortReplyRecord &record);
bool UnwrapClt(QString &reply, CltReplyRecord &record);
bool UnwrapARQT(QString &reply, CltReplyRecord &record);
bool UnwrapRqt(QString &reply, RqtReplyRecord &record);
bool UnwrapACQSAEXOEX(QString &reply, HeadReplyRecord &record);
bool UnwrapHead(QString &reply, HeadReplyRecord &record);

// The characters of a field of TeskFields.h; fewer or none when the text is
// shorter.
QString TeskField(const QString &text, const TeskFieldSpec &field);
