/*
 * Translates between the engine's terms and the movie's: a state number into a frame label, a
 * language into a movie file and a host's refusal code into a screen number from the database. One
 * table of labels serves both the lookup of a single state and the list of all labels, so the two
 * cannot drift apart. Apart from that constant table nothing is kept between calls. Input without
 * a match gives an empty string, except for the language, where another file is the fallback.
 */
#include "kiosk/controller/engine/CustomerScreen.h"

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <map>

namespace {

// Built on the first call and shared afterwards. The map keeps its keys sorted, which gives
// FrameLabels its state order. The numbers have gaps, such as 14 to 21, 67 and 87 to 100: these
// have no screen.
const std::map<qint32, QString> &screenLabels()
{
    static const std::map<qint32, QString> labels = {
        { 0, QStringLiteral("INIT_SCREEN") }, { 1, QStringLiteral("A01A") }, { 2, QStringLiteral("A01B") },
        { 3, QStringLiteral("A02") },   { 4, QStringLiteral("A03") },   { 5, QStringLiteral("J01") },
        { 6, QStringLiteral("J02") },   { 7, QStringLiteral("J03") },   { 8, QStringLiteral("J04") },
        { 9, QStringLiteral("K01") },   { 10, QStringLiteral("K02") },  { 11, QStringLiteral("K03") },
        { 12, QStringLiteral("C01") },  { 13, QStringLiteral("C02") },  { 22, QStringLiteral("K04") },
        { 23, QStringLiteral("G02") },  { 24, QStringLiteral("G01") },  { 25, QStringLiteral("A05") },
        { 26, QStringLiteral("I03") },  { 27, QStringLiteral("A06") },  { 28, QStringLiteral("A08") },
        { 29, QStringLiteral("A07") },  { 30, QStringLiteral("A09") },  { 31, QStringLiteral("D01") },
        { 32, QStringLiteral("E01") },  { 33, QStringLiteral("E02") },  { 34, QStringLiteral("E03") },
        { 35, QStringLiteral("E04") },  { 36, QStringLiteral("E05") },  { 37, QStringLiteral("F01") },
        { 38, QStringLiteral("A04") },  { 39, QStringLiteral("B01") },  { 40, QStringLiteral("B02") },
        { 41, QStringLiteral("B03") },  { 42, QStringLiteral("B04") },  { 43, QStringLiteral("B05") },
        { 44, QStringLiteral("B06") },  { 45, QStringLiteral("B07") },  { 46, QStringLiteral("B08") },
        { 47, QStringLiteral("B11") },  { 48, QStringLiteral("B12") },  { 49, QStringLiteral("B09") },
        { 50, QStringLiteral("B10") },  { 51, QStringLiteral("B14") },  { 52, QStringLiteral("I01") },
        { 53, QStringLiteral("I02") },  { 54, QStringLiteral("H01") },  { 55, QStringLiteral("H02") },
        { 56, QStringLiteral("H03") },  { 57, QStringLiteral("H04") },  { 58, QStringLiteral("A10") },
        { 59, QStringLiteral("E06") },  { 60, QStringLiteral("E07") },  { 61, QStringLiteral("E08") },
        { 62, QStringLiteral("E09") },  { 63, QStringLiteral("E10") },  { 64, QStringLiteral("E11") },
        { 65, QStringLiteral("E12") },  { 66, QStringLiteral("E13") },  { 68, QStringLiteral("I04") },
        { 69, QStringLiteral("A11") },  { 70, QStringLiteral("A12") },  { 71, QStringLiteral("A13") },
        { 72, QStringLiteral("I05") },  { 80, QStringLiteral("M01") },  { 81, QStringLiteral("M02") },
        { 82, QStringLiteral("M03") },  { 83, QStringLiteral("M04") },  { 84, QStringLiteral("M05") },
        { 85, QStringLiteral("M06") },  { 86, QStringLiteral("M07") },  { 101, QStringLiteral("N01") },
        { 102, QStringLiteral("N02") }, { 103, QStringLiteral("N03") }, { 104, QStringLiteral("N04") },
        { 105, QStringLiteral("N05") }, { 106, QStringLiteral("N06") }, { 107, QStringLiteral("N07") },
    };
    return labels;
}

} // namespace

// State 38 gives "A04", while 67 has no row and gives an empty label. Callers have to expect the
// empty result.
QString CustomerScreen::FlashLName(qint32 state)
{
    const auto &labels = screenLabels();
    const auto row = labels.find(state);
    return row == labels.end() ? QString() : row->second;
}

// The order is that of the state numbers, not of the labels: "A03" of state 4 is followed by "J01"
// of state 5.
QStringList CustomerScreen::FrameLabels()
{
    QStringList labels;
    for (const auto &row : screenLabels())
        labels << row.second;
    return labels;
}

// Text fields become empty, but the two amounts set last become "0", so they still hold a number.
// AccNameFieldvar is not cleared here; clearForResetState empties it when the visit ends.
void CustomerScreen::clearTypedFields(CustomerMovie &movie)
{
    static const QStringList emptied = {
        QStringLiteral("AccFieldvar"),       QStringLiteral("DepAmtFieldvar"),    QStringLiteral("RefNoFieldvar"),
        QStringLiteral("AdjAmtFieldvar"),    QStringLiteral("realDepAmtFieldvar"), QStringLiteral("realAdjAmtFieldvar"),
        QStringLiteral("ChqRcvFieldvar"),    QStringLiteral("ChqRejFieldvar"),    QStringLiteral("PANFieldvar"),
        QStringLiteral("SAN1Fieldvar"),      QStringLiteral("SAN2Fieldvar"),
    };
    for (const QString &name : emptied)
        movie.SetVariable(name, QString());
    movie.SetVariable(QStringLiteral("AdjAmtvar"), QStringLiteral("0"));
    movie.SetVariable(QStringLiteral("RetAmtvar"), QStringLiteral("0"));
}

// Without a database connection, or when the recordset tests false, the result is empty and the
// caller has no special screen to show. The code is bound as a parameter, so quotes in it cannot
// alter the query, and only the first column of the current row is used.
QString CustomerScreen::TeskScreenReject(const ProgramSettings &settings, const QString &rejectCode)
{
    if (!settings.DBConn)
        return QString();
    const Recordset rs = GetRst(*settings.DBConn,
                                QStringLiteral("SELECT SCREEN_NO FROM ERR_EXCEPTION WHERE EXCEP_CODE = ?"),
                                { rejectCode });
    return rs ? rs.field(0).toString() : QString();
}

// Only 1 selects the English movie. Every other value, including 0 for no language yet, gives the
// Chinese one.
QString CustomerScreen::movieFileName(qint32 lang)
{
    return lang == 1 ? QStringLiteral("ZarnKioskEn.qml") : QStringLiteral("ZarnKioskCh.qml");
}
