#pragma once

#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/RegistrySettings.h"
#include "tests/support/DepositReceiptOf.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// An engine that records what the driver hands it and answers from a script.
class FakePrinterEngine : public PrinterEngine
{
public:
    int startResult = 0;
    qint32 status = 0;
    // Results of the next sends; 0 once the list is empty.
    QList<int> sendResults;
    QList<QByteArray> sent; // strings, and "IMG:" + path for images
    int starts = 0;
    int stops = 0;
    int lastPort = 0;
    int lastBaud = 0;

    int StartEngine(int portNumber, int baudRate) override
    {
        ++starts;
        lastPort = portNumber;
        lastBaud = baudRate;
        return startResult;
    }
    void StopEngine() override { ++stops; }
    int StrSend(const QByteArray &data) override { return record(data); }
    int ImgPrint(const QString &imageFile) override { return record("IMG:" + imageFile.toUtf8()); }
    qint32 GetLastStatus() override { return status; }

    qsizetype countStartingWith(const QByteArray &prefix) const
    {
        return std::count_if(sent.begin(), sent.end(), [&](const QByteArray &b) { return b.startsWith(prefix); });
    }

    QByteArray allSent() const
    {
        QByteArray all;
        for (const QByteArray &bytes : sent)
            all += bytes;
        return all;
    }

private:
    int record(const QByteArray &data)
    {
        const int result = sendResults.isEmpty() ? 0 : sendResults.takeFirst();
        if (result == 0)
            sent << data;
        return result;
    }
};

// The printer's settings, picture folders and flags in the test's folder, and
// a cleared deposit: where every serial printer test starts.
inline void preparePrinterSite(const QTemporaryDir &dir, Deposit &deposit)
{
    RegistrySettings::setRoot(dir.filePath(QStringLiteral("config")));
    gSettings.TempPicPath = dir.filePath(QStringLiteral("TempPic")) + QLatin1Char('/');
    gSettings.ImgPath = dir.filePath(QStringLiteral("Img")) + QLatin1Char('/');
    QDir().mkpath(gSettings.TempPicPath);
    QDir().mkpath(gSettings.ImgPath);
    KioskStatus::instance().flags = ProgramFlags {};
    ClearTrans(deposit);
    ClearTransResult(deposit);
}

// A printer on a fake engine, with its settings, logs and flags in a
// temporary folder and reset afterwards.
class PrinterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::disconnect(logConnection);
        logLines.clear();
        gSettings.AppPath = dir.path() + QLatin1Char('/');
        deposit = Deposit {};
        preparePrinterSite(dir, deposit);
        auto fake = std::make_unique<FakePrinterEngine>();
        engine = fake.get();
        printer = std::make_unique<frmUserPrinter>(std::move(fake));
        printer->setPrintRelease(&release);
        logConnection = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent,
                                         [this](const QString &line) { logLines << line; });
    }
    void TearDown() override
    {
        QObject::disconnect(logConnection);
        printer.reset();
        gSettings = ProgramSettings {};
        KioskStatus::instance().flags = ProgramFlags {};
    }

    bool logged(const QString &text) const
    {
        for (const QString &line : logLines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    // Opens the printer with the eject setting and an empty presenter, so the
    // next tick sends.
    void openPrinter(int eject = 1)
    {
        RegistrySettings::SaveSetting(frmUserPrinter::AppName, frmUserPrinter::StartUpSection,
                                      QStringLiteral("Eject"), QString::number(eject));
        ASSERT_TRUE(printer->init(false));
        printer->tmrPrinter_Timer(); // presenter empty: TicketTaken, sending state
        ASSERT_EQ(printer->PresenterState(), 0);
    }

    // Runs ticks until the queue is empty or the limit is reached.
    void drain(int limit = 500)
    {
        for (int i = 0; i < limit && printer->QueueCount() > 0 && printer->tickRunning(); ++i)
            printer->tmrPrinter_Timer();
    }

    QTemporaryDir dir;
    // The deposit whose receipt is printed.
    Deposit deposit;
    TransHeadRecord &tr = deposit.tr;
    TransResultRecord &TransResult = deposit.TransResult;
    FakePrinterEngine *engine = nullptr;
    PrintRelease release;
    std::unique_ptr<frmUserPrinter> printer;
    QStringList logLines;
    QMetaObject::Connection logConnection;
};
