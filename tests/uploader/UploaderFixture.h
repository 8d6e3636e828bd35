#pragma once

#include "FakePinger.h"
#include "kiosk/foundation/Database.h"
#include "platform/Clock.h"
#include "sim/hosts/JoxSim.h"
#include "tests/support/TempSite.h"
#include "uploader/frmUpload.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A Jox scenario that answers uploads with these steps, in order.
inline JoxScenario uploadAnswers(const QList<HostReplyStep> &steps)
{
    JoxScenario scenario;
    scenario.uploads = steps;
    return scenario;
}

// The test certificate folder of the whole test program.
QString uploaderCertFolder();

// A site with its database, the Jox simulator over TLS on a free port named in
// the site's INI file, a fake clock and a fake pinger, and the uploader's
// window on that site (not yet started). The kiosk's side is a second
// connection to the same database file.
class UploaderFixture : public ::testing::Test
{
protected:
    struct Answer
    {
        bool found = false;
        QString status;
        QString indicator;
        QString processDt;
        QString processTm;
    };

    void SetUp() override;
    void TearDown() override;
    // For the real zarnUpload program: real time, the site's own certificates,
    // and the Jox simulator presenting them on the port the site names.
    void serveTheRealProgram();

    // Form_Load with the arguments; true when the uploader started.
    bool start(const QStringList &arguments = { QStringLiteral("zarnUpload"), QStringLiteral("/run") });
    void tick() { window->timerUpload_Timer(); }

    // The kiosk's side.
    void queueRow(qint64 position, const QString &data, const QString &sessionId = QStringLiteral("S1"));
    void setNamed(const QString &name, const QString &value);
    QString named(const QString &name);
    void setReadPosition(qint64 position);
    qint64 readPosition();
    Answer answer(const QString &table, qint64 position);
    QString readyFile(const QString &name, const QByteArray &content = QByteArray("PK zipped batch"));
    QString readyFolder() const;
    QString doneFolder() const;

    // Every line the uploader has logged so far.
    QString logText() const;

    TempSite site;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)) };
    JoxSim jox;
    FakePinger *pinger = nullptr;
    UploaderTimings timings;
    Database kiosk;
    std::unique_ptr<frmUpload> window;
};
