#pragma once

#include <QByteArray>

// One queued print item of the serial receipt printer. An entry with Length 0
// is an image whose Data is the image file path; an empty entry therefore
// reads as an image without a file that carries the last-cut mark.
struct PrintQueueEntry
{
    enum CutMarks { LastCut = 0, OrdinaryCut = 1, NoCut = 2 };
    enum Kinds { Always = 0, HeadContent = 1, FirstPageNumber = 2, Continuation = 3 };
    enum FieldCodes {
        NoField = 0,
        CustomerReference = 4,
        ExceptionCode = 5,
        ChequeCountAndTotal = 6, // the count alone on plain paper
        TotalAmount = 7, // plain paper
        StatusBlock = 8,
        HeadRule = 9, // the rule under a plain-paper head
        ChequeImage = 10,
        ContinuationPageNumber = 11,
        FirstPageNumberField = 12,
    };

    quint8 Length = 0;
    QByteArray Data;
    int CutMark = LastCut;
    int Kind = Always;
    int Slot = 0;
    int FieldCode = NoField;

    bool isImage() const { return Length == 0; }
};
