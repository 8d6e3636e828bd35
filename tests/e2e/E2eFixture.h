#pragma once

#include "sim/rig/KioskRig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Limits for the waits of a whole deposit: generous, since they only bound
// a test that has gone wrong.
constexpr int StartUpLimitMs = 60000;
constexpr int DepositLimitMs = 120000;

// The scanner scenario of one batch of cheques, by code line; "fault" per
// cheque as scanner-sim takes it.
struct RigCheque
{
    RigCheque(const char *line, const char *what = "") : codeLine(QString::fromLatin1(line)), fault(QString::fromLatin1(what)) { }

    QString codeLine;
    QString fault;
};
QByteArray scannerScenario(const QList<QList<RigCheque>> &batches, const QString &pockets = QStringLiteral("...."));

// The card reader scenario of a customer who inserts a card (the rig's
// customer's by default) when the welcome screen asks (the file
// "card-at-slot") and takes it back, once per visit.
QByteArray customerCardScenario(const QByteArray &tracks = KioskRig::CustomerTracks);
// A printer whose receipts are taken at once.
QByteArray readyPrinterScenario();
// The customer of one card deposit of 1,500.00 without a reference, with a
// receipt without images, and no further transaction.
extern const QByteArray OneCardDepositCustomer;

// Code lines: a cheque of another bank, an unreadable one (the scanner
// returns it), and an own-bank cheque.
extern const char *const OtherBankCheque;
extern const char *const UnreadableCheque;
extern const char *const OwnBankCheque;

// The requests of one type ("ACQD", "ACQC", "AOEX"...) Tesk received, oldest first.
QByteArrayList requestsOfType(KioskRig &rig, const QByteArray &type);
// Whether the list holds these, in this order (others may come between).
bool holdsInOrder(const QStringList &list, const QStringList &expected);
// The names of the files in a zip archive (none when it cannot be read).
QStringList zipEntries(const QString &fileName);
// The event log's codes, oldest first, as "severity code".
QStringList eventLogCodes(KioskRig &rig);
// A file's bytes (none when it cannot be read).
QByteArray fileBytes(const QString &fileName);

// The whole kiosk on simulators with the customer's card at the reader and a
// printer that hands out its receipts; each test chooses the hosts, the
// cheques and what the customer does.
class E2eTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Hosts, devices and the kiosk with this customer; fails the test when
    // a piece does not start.
    void startAll(const QList<QList<RigCheque>> &cheques, const QByteArray &customerJson,
                  const TeskScenario &tesk = {}, const JoxScenario &jox = {});
    // Until the kiosk shows the screen for the count-th time.
    bool waitForScreen(const QString &label, int count = 1, int limitMs = DepositLimitMs);
    // Until this many deposits have closed (TRANS_HEAD rows with an end time).
    bool waitForClosedDeposits(int count, int limitMs = DepositLimitMs);
    int closedDeposits();

    // What went wrong, for a failing expectation: the screens, the kiosk's
    // log tail.
    std::string diagnosis();

    std::unique_ptr<KioskRig> rig;
};
