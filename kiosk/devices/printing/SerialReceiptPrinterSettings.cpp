// The settings side of the serial receipt printers: the stored settings, the
// settings dialog and the diagnostic helpers.
#include "kiosk/devices/printing/SerialReceiptPrinter.h"

#include "kiosk/devices/printing/frmUserPrinterDialog.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/RegistrySettings.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString PortKey = QStringLiteral("Printer Port");
const QString EjectKey = QStringLiteral("Eject");
const QString BaudRateKey = QStringLiteral("Printer Baud Rate");

// The default goes in as text, so whatever GetSetting returns takes the same conversion.
// Surrounding blanks are accepted; empty text, "1.5" or a number too large for an int throws
// instead of counting as 0.
int storedNumber(const QString &source, const QString &section, const QString &key, int defaultValue)
{
    const QString text =
        RegistrySettings::GetSetting(SerialReceiptPrinter::AppName, section, key, QString::number(defaultValue));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ZarnError(13, source,
                        QStringLiteral("Type mismatch: \"") + key + QStringLiteral("\" is \"") + text
                            + QLatin1Char('"'));
    return value;
}
} // namespace

// Returns true when all three values were read, the opposite sense of UsbReceiptPrinter::LoadSet.
// Each value is stored as soon as it is read, so after a failure the later ones keep what they
// held before.
bool SerialReceiptPrinter::LoadSet(const QString &section)
{
    try {
        m_settings.PortIndex = storedNumber(m_formName, section, PortKey, 2);
        m_settings.Eject = storedNumber(m_formName, section, EjectKey, 1);
        m_settings.BaudRate = storedNumber(m_formName, section, BaudRateKey, 230400);
        return true;
    } catch (const ZarnError &e) {
        logErrorEntry(e.info(), QStringLiteral("LoadSet"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("LoadSet"));
    }
    return false;
}

void SerialReceiptPrinter::SaveSet(const QString &section)
{
    RegistrySettings::SaveSetting(AppName, section, PortKey, QString::number(m_settings.PortIndex));
    RegistrySettings::SaveSetting(AppName, section, EjectKey, QString::number(m_settings.Eject));
    RegistrySettings::SaveSetting(AppName, section, BaudRateKey, QString::number(m_settings.BaudRate));
}

void SerialReceiptPrinter::showSettings(QWidget *parent)
{
    // Loading first makes the dialog start from the stored values, not from unsaved ones in
    // m_settings. The result is not used: after a failed load the dialog still opens.
    LoadSet(StartUpSection);
    frmUserPrinterDialog dialog(*this, parent);
    dialog.exec();
}

void SerialReceiptPrinter::LogDebug(const QString &text)
{
    const QString fileName = gSettings.AppPath + QStringLiteral("logdebug.txt");
    const QFileInfo info(fileName);
    // The size is checked before the append, so a file of exactly 1048576 bytes still grows by one
    // more line; the next call then deletes it whole and starts afresh.
    if (info.exists() && info.size() > 1048576)
        QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::Append))
        throw ZarnError(75, AppName, QStringLiteral("Path/File access error: ") + fileName);
    file.write(text.toUtf8() + "\r\n");
}

QString SerialReceiptPrinter::BytesToStr(const QList<PrintQueueEntry> &queue) const
{
    QString text;
    for (const PrintQueueEntry &entry : queue) {
        // Length only decides whether an entry is shown; it does not shorten Data.
        if (entry.Length != 0)
            text += QString::fromLatin1(entry.Data) + QStringLiteral("\r\n");
    }
    return text;
}
