/*
 * Gathers the link settings of both hosts from INI sections and the upload limits from named
 * values. Every call reads afresh and returns a struct by value, so nothing is cached here. A bad
 * port turns into 0, which isComplete then counts as missing, so the readers themselves report no
 * failure. The limits work differently: a blank one is filled with its default and written back,
 * so reading them can change the stored values.
 */
#include "kiosk/host/AgentSettings.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"

namespace {

// A 16-bit port number from its text; 0 when it is not one.
int portNumber(const QString &text)
{
    // "8080" with blanks around it gives 8080; "70000", "-1", "abc" and an empty text all give 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 && value <= 65535 ? value : 0;
}

// Text that is not a number yields the default for this call but stays stored as it is; only a
// blank value is overwritten. Zero and negative numbers pass through unchanged.
int limitValue(const QString &name, int defaultValue)
{
    QString text = GetNVR(name);
    if (text.trimmed().isEmpty()) {
        text = QString::number(defaultValue);
        SetNVR(name, text);
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

bool TeskHostSettings::isComplete() const
{
    return !HostName.isEmpty() && !Method.isEmpty() && !ObjectUrl.isEmpty() && PortNo != 0;
}

bool JoxHostSettings::isComplete() const
{
    // A single missing servlet makes the whole link count as incomplete, even if that servlet is
    // not needed next.
    return !HostName.isEmpty() && !Method.isEmpty() && PortNo != 0 && !ObjectUrl.isEmpty()
        && !BankBranchTableServlet.isEmpty() && !SorterGroupServlet.isEmpty() && !XactCodeServlet.isEmpty()
        && !ChequeDepositServlet.isEmpty() && !LinkTestServlet.isEmpty();
}

QString AgentSettings::JoxSection(const QString &bankCode)
{
    // The match is exact, so an empty code also selects the second section.
    return bankCode == OwnBankClearingCode ? QStringLiteral("JOXPARAMSKELV") : QStringLiteral("JOXPARAMSVOSK");
}

TeskHostSettings AgentSettings::readTesk()
{
    const QString section = QStringLiteral("TESKPARAMS");
    TeskHostSettings tesk;
    tesk.HostName = gSettings.readIni(section, QStringLiteral("HostName"));
    tesk.Method = gSettings.readIni(section, QStringLiteral("Method"));
    tesk.PortNo = portNumber(gSettings.readIni(section, QStringLiteral("PortNo")));
    tesk.ObjectUrl = gSettings.readIni(section, QStringLiteral("ObjectUrl"));
    return tesk;
}

JoxHostSettings AgentSettings::readJox(const QString &bankCode)
{
    const QString section = JoxSection(bankCode);
    JoxHostSettings jox;
    jox.HostName = gSettings.readIni(section, QStringLiteral("HostName"));
    jox.Method = gSettings.readIni(section, QStringLiteral("Method"));
    // Fixed here and not read from the INI section, so an entry there has no effect.
    jox.DownloadMethod = QStringLiteral("GET");
    jox.PortNo = portNumber(gSettings.readIni(section, QStringLiteral("PortNo")));
    jox.ObjectUrl = gSettings.readIni(section, QStringLiteral("ObjectUrl"));
    jox.BankBranchTableServlet = gSettings.readIni(section, QStringLiteral("BankBranchTableServlet"));
    jox.SorterGroupServlet = gSettings.readIni(section, QStringLiteral("SorterGroupServlet"));
    jox.XactCodeServlet = gSettings.readIni(section, QStringLiteral("XactCodeServlet"));
    jox.ChequeDepositServlet = gSettings.readIni(section, QStringLiteral("ChequeDepositServlet"));
    jox.LinkTestServlet = gSettings.readIni(section, QStringLiteral("LinkTestServlet"));
    return jox;
}

UploadLimits AgentSettings::readUploadLimits()
{
    UploadLimits limits;
    // These defaults repeat the initialisers of UploadLimits; change both together.
    limits.JOX_UPLFAIL_LMT = limitValue(QStringLiteral("JOX_UPLFAIL_LMT"), 7);
    limits.JOX_UPFAIL_CLMT = limitValue(QStringLiteral("JOX_UPFAIL_CLMT"), 59);
    limits.JOX_WAIT4SEND = limitValue(QStringLiteral("JOX_WAIT4SEND"), 5);
    return limits;
}
