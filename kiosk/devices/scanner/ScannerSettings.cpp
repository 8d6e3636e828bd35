#include "kiosk/devices/scanner/ScannerSettings.h"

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

int ScannerSettings::imageOutputFlags() const
{
    return (saveJpeg == 1 ? 1 : 0) + (saveTiff == 1 ? 2 : 0) + (saveFrontDither == 1 ? 8 : 0)
        + (saveRearDither == 1 ? 16 : 0);
}

int ScannerSettings::tiffFlags() const
{
    return (tiffFrontRotation == 1 ? 2 : 0) + (tiffRearRotation == 1 ? 32 : 0) + (tiffFrontMirroring == 1 ? 1 : 0)
        + (tiffRearMirroring == 1 ? 16 : 0);
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0;
}
