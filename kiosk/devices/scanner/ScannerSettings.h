#pragma once

#include <QString>

// What the scanner setup dialog's controls hold: the live scanner settings.
// The comments name the dialog's controls.
struct ScannerSettings
{
    QString imagesPath; // Dir1

    int saveJpeg = 1; // Check1 "Save JPEG file"
    int gammaFront = 1; // Check2 "Gamma Correction Front"
    int gammaRear = 0; // Check13 "Gamma Correction Rear"
    int brightnessFront = 0; // Check14 "Brightness Correction Front"
    int brightnessRear = 0; // Check15 "Brightness Correction Rear"
    int saveTiff = 0; // Check3 "Save TIFF file"
    int saveFrontDither = 0; // Check8 "Save Front Dithering"
    int saveRearDither = 0; // Check9 "Save Rear Dithering"
    int saveFrontImage = 1; // Check12 "Save Front Image"
    int saveRearImage = 0; // Check11 "Save Rear Image"
    int tiffFrontRotation = 0; // Check4
    int tiffRearRotation = 0; // Check5
    int tiffFrontMirroring = 0; // Check6
    int tiffRearMirroring = 0; // Check7

    // Dither method, one of the option buttons Option1 to Option4 and Option6.
    bool errorDither = true;
    bool orderedDither = false;
    bool randomDither = false;
    bool averageDither = false;
    bool bitonal = false;

    int portIndex = 1; // intPortIndex: 0 to 5 for COM1 to COM6
    int baudIndex = 0; // intBaudIndex: 0 9600, 1 19200, 2 38400

    // Tenths of a second: sbrFirstDoc, sbrAmongDocs, sbrWithDrawal.
    int firstDocTimeout = 300;
    int amongDocsTimeout = 300;
    int withdrawalTimeout = 300;

    int ditherBrightness = 0; // HScroll1, -50 to 50
    QString gammaFrontText = QStringLiteral("0.45"); // Text3
    QString gammaRearText = QStringLiteral("0.45"); // Text4
    QString brightnessFrontText = QStringLiteral("0"); // Text5
    QString brightnessRearText = QStringLiteral("0"); // Text6
    int drumPosition = 0; // HScroll2, millimetres 0 to 120

    // 0 error diffusion, 1 ordered, 2 random, 3 average, 5 bitonal.
    int ditherMethod() const;
    // Selects one dither option and clears the others.
    void selectDither(int method);
    int imageOutputFlags() const;
    int tiffFlags() const;
};

// The leading number of a text, as the dialog's text boxes are read: blanks
// before it are skipped and reading stops at the first character that cannot
// continue it; a text without one gives 0.
double leadingNumber(const QString &text);
