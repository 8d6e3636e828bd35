#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "kiosk/reports/ReportPeriod.h"

class Database;

// A deposit as the unsent and the hardware failure cheque reports list it.
struct ListedDeposit
{
    QString machId;
    QDate dt;
    QDate businessDate; // the date of its reference (ReportBusinessDate)
    qint64 transNo = 0;
    ReportStamp tm;
    QString accNo;
    qint64 cheques = 0;
    qint64 amount = 0; // cents
    QString refNo;
    QString exceptionCode; // the deposit's first four-digit "T" code; empty for none
    QStringList chequeNumbers; // "GGG-SSSSSSS", in the order the cheques were stored
};

// The deposits of TRANS_HEAD h that meet condition (with its params), in time
// order, each with its exception code and its cheques, read in one
// statement and handed over one at a time. Throws ZarnError (source
// reportName) for a failed query or a bad row.
void ReadListedDeposits(Database &conn, const QString &condition, const QVariantList &params,
                        const QString &reportName, const std::function<void(const ListedDeposit &)> &take);

// The lines of one deposit: reference, time, account, cheques, amount,
// customer reference, exception reference, the heading of the cheque
// numbers, the numbers three a line, and an empty line.
QString DepositChequeBlock(const ListedDeposit &deposit);
