/*
 * Reads the Jox host's settings from one INI section and tells whether they are all there; read()
 * itself reports no missing key, so a caller has to ask isComplete().
 */
#include "uploader/JoxHostSettings.h"

#include "ini_component/ReadWriteINI.h"

JoxHostSettings JoxHostSettings::read(_ReadWriteINI &ini, const QString &iniFile)
{
    const QString section = QStringLiteral("JOXPARAMSKELV");
    // Trimming makes a value of blanks count as missing in isComplete().
    const auto value = [&](const char *key) { return ini.ReadINI(section, QString::fromLatin1(key), iniFile).trimmed(); };
    JoxHostSettings settings;
    settings.HostName = value("HostName");
    settings.Method = value("Method");
    // toInt() gives 0 for a missing or non-numeric port, the value isComplete() turns down.
    settings.PortNo = value("PortNo").toInt();
    settings.ObjectUrl = value("ObjectUrl");
    settings.BankBranchTableServlet = value("BankBranchTableServlet");
    settings.SorterGroupServlet = value("SorterGroupServlet");
    settings.XactCodeServlet = value("XactCodeServlet");
    settings.ChequeDepositServlet = value("ChequeDepositServlet");
    return settings;
}

bool JoxHostSettings::isComplete() const
{
    return !HostName.isEmpty() && !Method.isEmpty() && !ObjectUrl.isEmpty() && !BankBranchTableServlet.isEmpty()
        && !SorterGroupServlet.isEmpty() && !XactCodeServlet.isEmpty() && !ChequeDepositServlet.isEmpty()
        && PortNo != 0;
}
