#pragma once

#include <QString>
#include <QStringList>

class CustomerMovie;
struct ProgramSettings;

// What the customer engine needs of the customer's screen: the movie it
// drives, the cheque image over it, the language, the typed fields it fills
// in and the advertisements between customers. The window side shows it with
// its widgets; the engine's tests put a recording screen in its place.
class CustomerScreen
{
public:
    virtual ~CustomerScreen() = default;

    // The movie on the screen, or nullptr while none is loaded.
    virtual CustomerMovie *movie() = 0;
    // Loads the movie of the screen's language.
    virtual void init() = 0;
    virtual void showOnDisplay() = 0;
    virtual void hideFromDisplay() = 0;
    // Empties the fields the customer typed.
    virtual void ClearScnVar() = 0;
    // The cheque image over the movie: a file to load, "DISPLAY" for the one
    // loaded, "CLEAR" to forget it, or an empty name to hide it.
    virtual void ShowImage(const QString &fname) = 0;
    virtual void ScnLangSwitch(qint32 lang) = 0;
    // Language of the loaded movie: 1 English, 2 Chinese, 0 none yet.
    virtual qint32 currentLanguage() const = 0;
    // What the screen keeps as typed, for its own commands to read.
    virtual void setTypedNumber(const QString &number) = 0;
    // The amount as the amount field shows it once the entry has taken it.
    virtual void setTypedAmount(const QString &amount) = 0;
    virtual void setTypedRealAmount(const QString &amount) = 0;

    // The advertisements shown while nobody uses the kiosk.
    virtual void SelAdScreen() = 0;
    // Whether the sequence loaded has something to play.
    virtual bool advertisementsAvailable() const = 0;
    virtual void showAdvertisements() = 0;
    virtual void unloadAdvertisements() = 0;

    // The frame label of a state's screen; empty for a state without one.
    static QString FlashLName(qint32 state);
    // Every frame label, in state order.
    static QStringList FrameLabels();
    // The movie file of a language (1 English, 2 Chinese).
    static QString movieFileName(qint32 lang);
    // The screen that explains a host's refusal code; empty when none does.
    static QString TeskScreenReject(const ProgramSettings &settings, const QString &rejectCode);
    // Empties the movie's fields of what the customer typed.
    static void clearTypedFields(CustomerMovie &movie);
};
