#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskJox.h"
#include "platform/Clock.h"
#include "tests/support/FakeClockSetter.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A started site on 5 March 2026 14:03:09 for machine "0001" of the own bank,
// program version 100, with a fake clock and clock setter and a record of
// the program log.
class HostSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(gSettings.DBConn);
        SP.strMachID = QStringLiteral("0001");
        SP.strBankCode = QStringLiteral("024");
        SP.intProgramVer = 100;
        // The printer at paper end, the retract bin full.
        KioskStatus::instance().readPrinterStateFrom([] { return 1; });
        KioskStatus::instance().pocketDigits = { 0, 0, 0, 0, 0, 2 };
        ClearTrans(deposit);
        SetAgentLogPart(0);
        KioskStatus::instance().flags.HostOnline = true;
        log = std::make_unique<QSignalSpy>(&frmLogger::instance(), &frmLogger::NotifyEvent);
    }
    void TearDown() override
    {
        KioskStatus::instance().pocketDigits = {};
        KioskStatus::instance().readPrinterStateFrom({});
        Clock::setInstance(nullptr);
    }

    // A deposit to a twelve-digit savings account with a 16-digit card read.
    void cardDeposit()
    {
        tr.lngacctype = 2;
        tr.straccno = QStringLiteral("123456789012");
        tr.blncardaccess = true;
        tr.strpancard = QStringLiteral("4123456789012345");
        tr.strcardbin = QStringLiteral("412345");
        tr.strcardissue = QStringLiteral("1");
        tr.strcardpinretry = QString();
        tr.strcardexp = QStringLiteral("2812");
        deposit.DiscretionaryData = QStringLiteral("ABC12");
        tr.intatsn = 7;
        tr.curttlamt = 123450;
        tr.strrefno = QStringLiteral("REF");
        SetNVR(QStringLiteral("strChqLstTrx"), QStringLiteral("3"));
        SetNVR(QStringLiteral("LstTrxElapseTm"), QString());
    }

    Database &db() { return *gSettings.DBConn; }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(db().execute(sql, params)) << sql.toStdString();
    }

    // The host's date-time field for the fake clock's present.
    QString hostNow() const { return clock.now().toString(QStringLiteral("yyMMddHHmm")); }

    // All program log lines so far, joined.
    QString logText() const
    {
        QString text;
        for (const QList<QVariant> &line : *log)
            text += line.at(0).toString() + QLatin1Char('\n');
        return text;
    }

    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
    FakeClockSetter clockSetter { &clock };
    TempSite site;
    // The deposit the requests are built from.
    Deposit deposit;
    TransHeadRecord &tr = deposit.tr;
    std::unique_ptr<QSignalSpy> log;
};
