/*
 * Turns the separate check box and option values of the scanner settings into the single numbers
 * that ScannerLink sends.
 */
#include "kiosk/devices/scanner/ScannerSettings.h"

#include "kiosk/foundation/TextFunctions.h"

// The first option set wins in this order; error diffusion is not tested but is what remains when
// no other is set.
int ScannerSettings::ditherMethod() const
{
    if (orderedDither)
        return 1;
    if (randomDither)
        return 2;
    if (averageDither)
        return 3;
    if (bitonal)
        return 5;
    return 0;
}

void ScannerSettings::selectDither(int method)
{
    errorDither = method == 0;
    orderedDither = method == 1;
    randomDither = method == 2;
    averageDither = method == 3;
    bitonal = method == 5;
}

// Each ticked box adds its own bit: JPEG with front dither gives 1 + 8 = 9. A grey box (2) adds
// nothing.
int ScannerSettings::imageOutputFlags() const
{
    return (saveJpeg == 1 ? 1 : 0) + (saveTiff == 1 ? 2 : 0) + (saveFrontDither == 1 ? 8 : 0)
        + (saveRearDither == 1 ? 16 : 0);
}

// Front values use the low bits and rear ones the same pair times 16: front rotation with rear
// mirroring gives 2 + 16 = 18.
int ScannerSettings::tiffFlags() const
{
    return (tiffFrontRotation == 1 ? 2 : 0) + (tiffRearRotation == 1 ? 32 : 0) + (tiffFrontMirroring == 1 ? 1 : 0)
        + (tiffRearMirroring == 1 ? 16 : 0);
}

double leadingNumber(const QString &text)
{
    return Val(text);
}
