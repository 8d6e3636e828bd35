#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "platform/Clock.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload through the argument's namespace and uses it to show a QString as
// readable text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The receipt printer as the reports see it: keeps a copy of every printed
// file. It is the printer in use while it lives.
class FakeReportPrinter : public ReceiptPrinter
{
public:
    FakeReportPrinter() { ReceiptPrinters::instance().useInstead(this); }
    // Clears the replacement whichever fake was registered last, so two of them should not live at
    // the same time.
    ~FakeReportPrinter() override { ReceiptPrinters::instance().useInstead(nullptr); }

    QString displayName() const override { return usb ? QStringLiteral("USB printer") : QStringLiteral("Serial printer"); }
    bool hasPresenter() const override { return !usb; }
    bool staysOpen() const override { return usb; }
    int pictureWidth() const override { return 600; }
    bool connectsByUsb() const override { return usb; }
    // serialStarts decides the outcome for both kinds of printer, whatever usb says.
    bool open(bool) override
    {
        isWorking = serialStarts;
        return serialStarts;
    }
    void close() override
    {
        isWorking = false;
        ++closes;
    }
    bool working() const override { return isWorking; }
    void flush() override { ++flushes; }
    void head(const Receipt &, bool) override { }
    void picture(const QString &) override { }
    void cut(int) override { }
    // The content is read at once, as the file may be overwritten by the next report. A file that
    // cannot be opened still adds an entry, which keeps printed and printedPaths in step, and the
    // copy is kept even when the result is a failure.
    bool printFile(const QString &fileName) override
    {
        QFile file(fileName);
        printed << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
        printedPaths << fileName;
        return printerReady;
    }
    // As the program's printers: only the serial one has a queue to wait for.
    bool waitForDelivery(int) override
    {
        if (!usb)
            ++deliveryWaits;
        return delivers;
    }
    void withdrawPrintRelease() override { ++releaseWithdrawals; }
    bool align(int whichToPrint) override
    {
        alignments << whichToPrint;
        return printerReady;
    }
    bool testPrint(const QString &text, const QString &picture) override
    {
        testPrints << text + QLatin1Char('|') + picture;
        return printerReady;
    }
    void setPrintRelease(PrintRelease *) override { }
    void showSettings(QWidget *) override { }

    // Switches the fake between the two kinds: name, presenter, staying open and connection all
    // follow from it.
    bool usb = true;
    bool serialStarts = true;
    bool printerReady = true;
    bool isWorking = false;
    int closes = 0;
    int flushes = 0;
    int deliveryWaits = 0;
    bool delivers = true;
    int releaseWithdrawals = 0;
    QList<int> alignments;
    QStringList testPrints;
    QList<QByteArray> printed;
    QStringList printedPaths;
};

// A started site for machine "0001" on 5 March 2026 14:03:09, with a fake
// clock, the USB printer faked, and a recording prompter.
class ReportsSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        // Comes before the start, so that whatever the start dates by the clock already falls on
        // the fake day.
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(gSettings.DBConn);
        SP.strMachID = QStringLiteral("0001");
        gSettings.AccountNumberLength = 12;
        // Leaves the reconcile table empty, so that a test's period depends only on the reconciles
        // it adds itself.
        exec(QStringLiteral("DELETE FROM RECONCILE_DT"));
    }
    void TearDown() override
    {
        // The journal is closed while the temporary site still exists, and the clock is withdrawn
        // before the member it points to is destroyed.
        CloseJournal();
        Clock::setInstance(nullptr);
    }

    Database &db() { return *gSettings.DBConn; }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        // A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
        ASSERT_TRUE(db().execute(sql, params)) << sql.toStdString();
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        const Recordset rs = db().query(sql, params);
        // An invalid QVariant means that there was no row to read.
        return rs ? rs.field(0) : QVariant();
    }

    // A deposit row; dt is the date part of tm. A card number is kept as the
    // kiosk keeps it: masked, and whole only sealed.
    void deposit(int headId, const QString &tm, int transNo, const QString &accNo, int cheques, qint64 cents,
                 const QString &refNo = QString(), const QString &machId = QStringLiteral("0001"),
                 const QString &endTm = QString())
    {
        // tm must start with the date as yyyy-MM-dd, as its first ten characters become DT. A
        // missing end time is stored as an empty string, not as NULL, while the sealed number is
        // NULL for a plain account.
        exec(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, "
                            "REF_NO, END_TM, ACC_NO_SEALED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             { machId, headId, tm.left(10), tm, transNo, maskStoredCardNumber(accNo), cheques, cents, refNo,
               endTm.isEmpty() ? QVariant(QString()) : QVariant(endTm),
               isCardNumber(accNo) ? QVariant(CardKeys::seal(accNo)) : QVariant() });
    }
    // An event; headId 0 for one outside a deposit.
    void event(const QString &logTm, const QString &code, int headId = 0, const QString &dt = QString(),
               const QString &text = QString(), const QString &machId = QStringLiteral("0001"))
    {
        exec(QStringLiteral("INSERT INTO EVENT_LOG (LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE, "
                            "ACC_NO, CHQ_ID, EVENT) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', ?)"),
             { logTm.left(10), logTm, machId, headId, dt.isEmpty() ? QVariant() : QVariant(dt),
               headId ? QStringLiteral("T") : QStringLiteral("I"), code, text });
    }
    void reconciled(const QString &concileTm, const QString &machId = QStringLiteral("0001"))
    {
        // Both time columns get the same value. The columns are not named, so the values must
        // follow the table's order.
        exec(QStringLiteral("INSERT INTO RECONCILE_DT VALUES (?, ?, ?, 'N')"), { machId, concileTm, concileTm });
    }

    QByteArray journal() const
    {
        QFile file(CurrentJournalPath());
        // A journal that cannot be opened reads the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared first and so destroyed last: the members below can still use the clock while they
    // are torn down.
    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
    TempSite site;
    RecordingPrompter prompter;
    LogRecorder log;
};
