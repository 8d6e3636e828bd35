#pragma once

#include <QString>

class _ReadWriteINI;

// The Jox host as the uploader reaches it: INI section JOXPARAMSKELV.
struct JoxHostSettings
{
    QString HostName;
    QString Method;
    int PortNo = 0;
    QString ObjectUrl;
    QString BankBranchTableServlet;
    QString SorterGroupServlet;
    QString XactCodeServlet;
    QString ChequeDepositServlet;

    static JoxHostSettings read(_ReadWriteINI &ini, const QString &iniFile);
    // Every key the uploader needs is set and the port is not 0.
    bool isComplete() const;
};
