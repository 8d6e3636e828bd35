#pragma once

#include <QString>
#include <QStringList>

// A receipt label file of the USB printer: the UTF-16 little-endian byte-order
// mark followed by twenty fixed-width label fields (184 bytes in all).
class UsbLabelFile
{
public:
    static constexpr int FieldCount = 20;
    static constexpr int FileLength = 184;

    // Width in bytes of each field, in file order.
    static const int FieldWidths[FieldCount];

    // Reads the twenty fields of the file into `fields` (which is cleared
    // first and keeps the fields read before a failure). Throws ZarnError
    // when the file cannot be opened, is not UTF-16 little-endian or ends
    // before the last field.
    static void read(const QString &fileName, QStringList *fields);
};
