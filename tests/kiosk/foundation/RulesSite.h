#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A started site with a fake clock on 15 June 2024 and a record of every log
// line, for the card, account and date rules.
class RulesSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(gSettings.DBConn);
        log = std::make_unique<QSignalSpy>(&frmLogger::instance(), &frmLogger::NotifyEvent);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    Database &db() { return *gSettings.DBConn; }

    // The card record the rules fill.
    CardInfoRecord CardInfo;

    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(db().execute(sql, params)) << sql.toStdString();
    }

    // The log lines written since the last call: level mark ("E ", "W ",
    // "- ") and text, without the time.
    QStringList takeLog()
    {
        QStringList lines;
        for (const QList<QVariant> &signal : std::as_const(*log)) {
            const QString line = signal.at(0).toString();
            const qsizetype text = line.indexOf(QStringLiteral(" :"));
            lines << (text >= 0 ? line.left(2) + line.mid(text + 2) : line);
        }
        log->clear();
        return lines;
    }

    FakeClock clock { QDateTime(QDate(2024, 6, 15), QTime(10, 30)) };
    RecordingPrompter prompter;
    TempSite site;
    std::unique_ptr<QSignalSpy> log;
};
