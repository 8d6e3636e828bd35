#pragma once

#include <QString>

// The card host's link settings, INI section TESKPARAMS.
struct TeskHostSettings
{
    QString HostName;
    QString Method;
    int PortNo = 0; // the numeric value of the text, 0 when it is not a number
    QString ObjectUrl;

    // Host name, verb and object URL set and the port not 0.
    bool isComplete() const;
};

// The image host's link settings, INI section JOXPARAMSKELV (own bank) or
// JOXPARAMSVOSK (any other bank code).
struct JoxHostSettings
{
    QString HostName;
    QString Method;                          // the verb used when the link is opened
    QString DownloadMethod = QStringLiteral("GET"); // the verb of every download
    int PortNo = 0;
    QString ObjectUrl;
    QString BankBranchTableServlet;
    QString SorterGroupServlet;
    QString XactCodeServlet;
    QString ChequeDepositServlet;
    QString LinkTestServlet;

    bool isComplete() const;
};

// Limits of the upload watching, kept as named values; a missing value is
// stored with its default first.
struct UploadLimits
{
    int JOX_UPLFAIL_LMT = 7;
    int JOX_UPFAIL_CLMT = 59;
    int JOX_WAIT4SEND = 5; // periods of 60 s
};

struct AgentSettings
{
    TeskHostSettings Tesk;
    JoxHostSettings Jox;
    UploadLimits Limits;

    // The Jox section for a bank code.
    static QString JoxSection(const QString &bankCode);

    static TeskHostSettings readTesk();
    static JoxHostSettings readJox(const QString &bankCode);
    static UploadLimits readUploadLimits();
};
