#pragma once

#include <QString>

// The masked copy of a cheque picture for the receipt: the picture's bytes
// with a band from offset 4300 on replaced by the bytes of a mask file, so
// that the printed picture does not show that band. Works in blocks of 100
// bytes; a short last block is filled with zero bytes.
class MaskedImageCopy
{
public:
    static constexpr int BlockSize = 100;
    static constexpr int MaskOffset = 4300;

    // Writes the copy of `source` into `targetFolder` under the source's file
    // name and returns the copy's full name. Throws ZarnError when a file
    // cannot be read or the copy cannot be written.
    static QString make(const QString &source, const QString &maskFile, const QString &targetFolder);

    // The masked copy the serial and the notch printers print: the mask's
    // bytes laid over the picture from OverlayOffset on when the picture is
    // longer than OverlayThreshold, the copy exactly as long as the picture.
    // The picture is read whole before the copy is written, so a picture that
    // already lies in the target folder under its own name is masked where it
    // lies, never lost. Throws ZarnError (with the given source) when a file
    // cannot be read, the copy cannot be written, or, with bmpOnly, the
    // picture is not a BMP file.
    static constexpr qsizetype OverlayOffset = 4242;
    static constexpr qsizetype OverlayThreshold = 4200;
    static QString overlay(const QString &source, const QString &maskFile, const QString &targetFolder,
                           const QString &errorSource, bool bmpOnly);
};
