#pragma once

#include <QString>

// The file work of one accepted cheque, apart from who the cheque is: the
// scanner's image files take the cheque's own names in the image folder and
// in the business-date folder, and are on the disk before the cheque's
// record names them.
struct ChequeImageFiles
{
    QString scannerRoot; // folder and root name the scanner stored under
    QString imageFolder; // ends with "/"
    QString dateFolder; // ends with "/"
    QString jpgFront; // the cheque's own names
    QString tifFront;
    QString tifRear;
};

// The scanner's front JPEG and both TIFFs are renamed to the cheque's names
// in the image folder and linked under the same names into the date folder
// (copied where the two are on different file systems); a file of the same
// name is replaced. The rear JPEG is not kept. Then the files and both
// folders are synced once. False, with the step in *failure, when a step
// fails; the steps before it stay done.
bool PlaceChequeImages(const ChequeImageFiles &files, QString *failure);
