// The notch printer's stored settings and what its settings dialog's load
// and buttons do, the printer's own notch distance command included.
#include "kiosk/devices/usbnotchprinter/NotchAdminPassword.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>

namespace {

const QString notchCrLf = QStringLiteral("\r\n");

} // namespace

// Reads one stored number into both its variable and the text shown in the dialog. The result is
// turned round from the usual: true means that loading failed, false that it worked.
bool frmUserPrinterUSB_NOTCH::loadNumber(const QString &section, const QString &key, int *value, QString *field)
{
    // The conversion comes before either assignment, so a stored value that cannot be converted
    // leaves number and text as they were. On success the text is rebuilt from the number, and the
    // two agree.
    try {
        *value = CInt(Val(RegistrySettings::GetSetting(AppName, section, key)));
        *field = QString::number(*value);
        return false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("LoadSet"));
        return true;
    }
}

// Sets NotchDistance, the height in millimetres at which the receipt head begins, along with its
// text. True means failure, as in loadNumber.
bool frmUserPrinterUSB_NOTCH::LoadNotchDistance(const QString &section)
{
    return loadNumber(section, NotchDistanceKey, &NotchDistance, &txtNotchDistance);
}

// Works as LoadNotchDistance does, for the number of receipts still allowed after the
// near-paper-end signal.
bool frmUserPrinterUSB_NOTCH::LoadNPEOffset(const QString &section)
{
    return loadNumber(section, NPEOffsetKey, &NPEOffset, &txtNPEOffset);
}

// Stores the text as typed, without checking it; it is turned into a number by ProgramSet or at
// the next load.
void frmUserPrinterUSB_NOTCH::SaveNotchDistance(const QString &section)
{
    RegistrySettings::SaveSetting(AppName, section, NotchDistanceKey, txtNotchDistance);
}

void frmUserPrinterUSB_NOTCH::SaveNPEOffset(const QString &section)
{
    RegistrySettings::SaveSetting(AppName, section, NPEOffsetKey, txtNPEOffset);
}

// Puts the dialog's texts into effect: the chosen printer and the notch distance. It reads the
// text fields, so they must be filled first.
void frmUserPrinterUSB_NOTCH::ProgramSet()
{
    try {
        m_printerName = cobPrinters;
        // Cleared before anything that can throw, so that a distance that cannot be converted, or
        // a failing printer list, leaves the printer marked as not found.
        m_found = false;
        NotchDistance = CInt(Val(txtNotchDistance));
        // A printer unknown to the queue leaves the device on its earlier name, although
        // m_printerName already holds the new one; m_found tells the cases apart.
        if (m_queue->printerNames().contains(m_printerName)) {
            m_found = true;
            // The dialog's queue tasks and printer commands address the
            // printer chosen in it.
            m_printer.device().setDeviceName(m_printerName);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ProgramSet"));
    }
}

void frmUserPrinterUSB_NOTCH::ShowNPEOffsetHelp()
{
    showMessage(QCoreApplication::applicationName(),
                 QStringLiteral("This is to decide how many Receipt can be printed after NearPaperEnd"),
                 Prompter::Icon::None);
}

void frmUserPrinterUSB_NOTCH::Form_Load()
{
    try {
        // A freshly loaded dialog shows its design texts until the stored
        // settings are loaded into it.
        cobPrinters = QStringLiteral("No printer");
        PollTimeText = QStringLiteral("1000");
        ReinitText = QStringLiteral("3");
        cboNotchDistance = QStringLiteral("Notch Distance (mm)");
        // Binding just the object leaves the section open, for loadWithFallback to supply. All
        // three loaders share that form and the rule that true means failure.
        loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadSet, this), true);
        loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadNotchDistance, this), true);
        loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadNPEOffset, this), true);
        // Last, because it works from the printer name and distance that the loads have just put
        // into the text fields.
        ProgramSet();
    } catch (const std::exception &e) {
        const ErrorInfo info = errorInfoOf(e);
        frmLogger::instance().Error(QStringLiteral("Error Code: ") + QString::number(info.number) + QStringLiteral(" :")
                                    + info.description + notchCrLf);
    }
}

// Stores the three groups of settings in the start-up section and then applies them. ProgramSet
// catches its own errors, so a value that cannot be applied has been stored all the same.
void frmUserPrinterUSB_NOTCH::cmdOk_Click()
{
    SaveSet(StartUpSection);
    SaveNotchDistance(StartUpSection);
    SaveNPEOffset(StartUpSection);
    ProgramSet();
}

// Undoes typing by reading the stored settings over the text fields; ProgramSet then sets printer
// and distance from the restored texts, as in Form_Load.
void frmUserPrinterUSB_NOTCH::cmdCancel_Click()
{
    loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadSet, this), true);
    loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadNotchDistance, this), true);
    loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadNPEOffset, this), true);
    ProgramSet();
}

void frmUserPrinterUSB_NOTCH::cmdAlignCAS_Click()
{
    PrintAsteric();
}

void frmUserPrinterUSB_NOTCH::cmdNotchDistanceHelp_Click()
{
    const QStringList lines = {
        QStringLiteral("Formular: "),
        QStringLiteral("(-)NotchDistance = (-)NotchOffset"),
        QString(),
        QStringLiteral("By Default: "),
        QStringLiteral("NotchDistance: 30, NotchOffset: 0"),
        QString(),
        QStringLiteral("Example after Changing: "),
        QStringLiteral("NotchDistance: 25, NotchOffset: -5"),
        QString(),
        QStringLiteral("Description: "),
        QStringLiteral("- Use NotchDistance to positioning the CAS Layout."),
        QStringLiteral("- Use NotchOffset to positioning the Printed Area."),
    };
    showMessage(QStringLiteral("Notch Position Alignment"), lines.join(notchCrLf), Prompter::Icon::Information);
}

// Sends the printer its own notch distance. Password, confirmation and range are checked in that
// order, and a failure at any of them returns before a byte is sent. NotchDistance, which places
// the receipt's text, is not changed here.
void frmUserPrinterUSB_NOTCH::cmdSetNotch_Click()
{
    frmLogger &log = frmLogger::instance();
    // The password is kept as a salted hash in the INI file; the typed text
    // is neither logged nor kept.
    const NotchAdminPassword password(gSettings.readIni(QStringLiteral("Printer"), QStringLiteral("NotchAdminHash")));
    const QString refusal = QStringLiteral("Unauthorize Access!") + notchCrLf + QStringLiteral("Please Contact Quantrel at ")
        + gSettings.readIni(QStringLiteral("Printer"), QStringLiteral("SupportPhone")) + QStringLiteral("!");
    // Without a stored hash the command is refused before a password is asked for. The user sees
    // the same message as for a wrong password; the log tells the two apart.
    if (!password.isSet()) {
        log.Error(QStringLiteral("SET NOTCH refused: no administrator password is configured ([Printer] NotchAdminHash)"));
        showMessage(QStringLiteral("Wrong Password!"), refusal, Prompter::Icon::Exclamation);
        return;
    }
    Prompter::TextBox ask;
    ask.title = QStringLiteral("Protected");
    ask.prompt = QStringLiteral("Please Enter Admin Password to Proceed: ");
    ask.masked = true;
    if (!password.matches(Prompter::instance().askText(ask))) {
        log.Warn(QStringLiteral("SET NOTCH refused: wrong administrator password"));
        showMessage(QStringLiteral("Wrong Password!"), refusal, Prompter::Icon::Exclamation);
        return;
    }

    Prompter::Box confirm;
    confirm.title = QStringLiteral("Reset Notch Confirmation");
    confirm.icon = Prompter::Icon::Exclamation;
    confirm.buttons = Prompter::Buttons::OkCancel;
    confirm.text = QStringLiteral("***** Please TAKE NOTE of this: *****") + notchCrLf
        + QStringLiteral(" - Do NOT simply reset this setting unless it is neccessary!") + notchCrLf
        + QStringLiteral(" - For this current Application, Please set the Notch Value to 30!") + notchCrLf + notchCrLf
        + QStringLiteral("Press OK to proceed or CANCEL to remain unchange");
    // Any answer other than OK leaves the printer unchanged, and nothing is logged.
    if (Prompter::instance().ask(confirm) != Prompter::Ok)
        return;

    // The command carries the distance in one byte.
    const double distance = std::nearbyint(Val(cboNotchDistance));
    if (distance < 0 || distance > 255) {
        log.Warn(QStringLiteral("SET NOTCH refused: notch distance ") + cboNotchDistance.trimmed()
                 + QStringLiteral(" is not from 0 to 255"));
        showMessage(QStringLiteral("Failed!"), QStringLiteral("NOTCH VALUE must be from 0 to 255!"),
                     Prompter::Icon::Exclamation);
        return;
    }
    // The distance goes through int because values above 127 may not fit a signed char, and
    // converting a double that does not fit is undefined. 30 becomes 1E and 200 becomes C8.
    const char command[] = { '\x1D', '\xE7', '\x00', char(int(distance)) };
    // The length is passed explicitly: the third byte is zero, and a QByteArray built from the
    // pointer alone would stop there and lose the distance. Success means that the queue took the
    // command; no answer from the printer is read.
    if (SendUSBCommand(QByteArray(command, sizeof command)))
        showMessage(QStringLiteral("Success!"), QStringLiteral("NOTCH VALUE Successfully Updated!"),
                     Prompter::Icon::Information);
    else
        showMessage(QStringLiteral("Failed!"), QStringLiteral("OPERATION FAILED!"), Prompter::Icon::Question);
}
