// The printer simulator as the rig and the demo run it: a program on a
// pseudo-terminal that the kiosk polls for its status all the while it
// prints.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Bound = 10000;
const QByteArray StatusRequest("\x10\x04\x01", 3);
constexpr char PrinterReady = 0x12;

class PrinterSimProgramTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (line >= 0)
            ::close(line);
        if (simulator.state() != QProcess::NotRunning) {
            simulator.kill();
            simulator.waitForFinished(Bound);
        }
    }

    // The simulator started with the first receipt's text file a named
    // pipe: writing it waits until someone reads the pipe.
    void startWithAStuckFirstReceipt()
    {
        ASSERT_TRUE(dir.isValid());
        receipts = dir.filePath(QStringLiteral("receipts"));
        ASSERT_TRUE(QDir().mkpath(receipts));
        stuckText = receipts + QStringLiteral("/receipt-0001.txt");
        ASSERT_EQ(::mkfifo(QFile::encodeName(stuckText).constData(), 0600), 0);
        const QString scenario = dir.filePath(QStringLiteral("printer.json"));
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({ "paper": "ok", "quietMs": 50 })");
        file.close();
        simulator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/printer-sim"),
            { QStringLiteral("--scenario"), scenario, QStringLiteral("--out"), receipts });
        ASSERT_TRUE(simulator.waitForStarted(Bound));
        QElapsedTimer waited;
        waited.start();
        while (
            !output.contains('\n') && waited.elapsed() < Bound && simulator.waitForReadyRead(Bound))
            output += simulator.readAllStandardOutput();
        ASSERT_TRUE(output.startsWith("device ")) << output.constData();
        const QByteArray device = output.mid(7, output.indexOf('\n') - 7).trimmed();
        line = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(line, 0) << device.constData();
    }

    void send(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(line, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    // The bytes that come back within the bound.
    QByteArray replyWithin(int ms)
    {
        pollfd readable { line, POLLIN, 0 };
        if (::poll(&readable, 1, ms) != 1)
            return {};
        char bytes[64];
        const ssize_t got = ::read(line, bytes, sizeof bytes);
        return got > 0 ? QByteArray(bytes, got) : QByteArray();
    }

    QTemporaryDir dir;
    QString receipts;
    QString stuckText;
    QProcess simulator;
    QByteArray output;
    int line = -1;
};

// A page that takes long to write (here: until its text is read) must not
// keep the kiosk's status requests waiting, or the kiosk gives the printer
// up after its reply limit and the receipt is lost.
TEST_F(PrinterSimProgramTest, StatusRequestsAreAnsweredWhileAPageIsWritten)
{
    startWithAStuckFirstReceipt();
    send(QByteArray("DEPOSIT RECEIPT\n") + QByteArray("\x1B\x69", 2));
    // The kiosk polls on after the cut; the page is written once the line
    // has been quiet for 50 ms.
    for (int poll = 0; poll < 10; ++poll) {
        QThread::msleep(100);
        send(StatusRequest);
        ASSERT_EQ(replyWithin(Bound / 2), QByteArray(1, PrinterReady))
            << "status request " << poll + 1;
    }

    // Once its text can be written, the page is written whole.
    const int pipe = ::open(QFile::encodeName(stuckText).constData(), O_RDONLY);
    ASSERT_GE(pipe, 0);
    QByteArray text;
    char bytes[256];
    for (ssize_t got; (got = ::read(pipe, bytes, sizeof bytes)) > 0;)
        text.append(bytes, got);
    ::close(pipe);
    EXPECT_TRUE(text.startsWith("DEPOSIT RECEIPT\n")) << text.constData();
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("receipt ") && waited.elapsed() < Bound
        && simulator.waitForReadyRead(Bound))
        output += simulator.readAllStandardOutput();
    EXPECT_TRUE(
        output.contains(("receipt " + receipts + QStringLiteral("/receipt-0001.png")).toUtf8()))
        << output.constData();
    EXPECT_TRUE(QFile::exists(receipts + QStringLiteral("/receipt-0001.png")));
}

} // namespace
