// The scanner takes up to 100 documents a minute, a cheque every 600 ms.
// This is the kiosk's own work for one accepted cheque, on the real
// controller and foundation code in this process: the scanner's messages
// read from its link, the code line decoded and validated, the pocket
// chosen, the sequence number taken, the endorsement and park orders sent,
// the image files copied into the day's and the business date's folders,
// the pocket count and the TRANS_DET row written, the image record added.
// The main window is shown, as on a kiosk, with its log view; the image
// files are the sizes a cheque scanner writes (bi-level TIFFs of tens of KB).
// The scanner's own work (writing the image files) is outside the timing;
// what the kiosk does on its event loop after the cheque's messages (the
// orders written to the scanner, the log view's refresh, repaints) is in it.
// Printed: the median and the least time per cheque, the processor time
// besides (the rest is waiting for the disk), and the ratio of the median to
// the 600 ms cycle against the goal of 1% (6 ms), aim 2 ms.

#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/ScannerLink.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ImageFileCheck.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "sim/customer/ScriptedCustomer.h"
#include "sim/scanner/ScannerImageWriter.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double ScannerCycleSeconds = 0.6;
constexpr double GoalSeconds = 0.006;
constexpr double AimSeconds = 0.002;
// A deposit takes at most 30 cheques; the bench opens a new one before that.
constexpr int ChequesPerDeposit = 25;
// Twenty deposits' worth: one run, one ratio.
constexpr int ChequeRuns = 500;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_cheque_work";
    static char *argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray scannerLine(const QString &verb, const QStringList &args)
{
    return ScannerLink::encodeLine(verb, args);
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The four image files the scanner stores for each cheque, drawn once by
// the scanner simulator's own image writer.
struct ChequeImages
{
    QByteArray frontJpg, rearJpg, frontTif, rearTif;

    bool load(const QString &folder)
    {
        const QString codeLine = QStringLiteral("o100001o040d0012t1234567890o01");
        const QImage front = ScannerImageWriter::front(codeLine, 1);
        const QImage rear = ScannerImageWriter::rear(1);
        const QString base = folder + QStringLiteral("template");
        if (!ScannerImageWriter::write(front, base + QStringLiteral(".front.jpg"))
            || !ScannerImageWriter::write(rear, base + QStringLiteral(".rear.jpg"))
            || !ScannerImageWriter::write(front, base + QStringLiteral(".front.tif"))
            || !ScannerImageWriter::write(rear, base + QStringLiteral(".rear.tif")))
            return false;
        frontJpg = fileBytes(base + QStringLiteral(".front.jpg"));
        rearJpg = fileBytes(base + QStringLiteral(".rear.jpg"));
        frontTif = fileBytes(base + QStringLiteral(".front.tif"));
        rearTif = fileBytes(base + QStringLiteral(".rear.tif"));
        return !frontJpg.isEmpty() && !rearJpg.isEmpty() && !frontTif.isEmpty() && !rearTif.isEmpty();
    }

    bool store(const QString &root) const
    {
        return writeBytes(root + QStringLiteral(".front.jpg"), frontJpg)
            && writeBytes(root + QStringLiteral(".rear.jpg"), rearJpg)
            && writeBytes(root + QStringLiteral(".front.tif"), frontTif)
            && writeBytes(root + QStringLiteral(".rear.tif"), rearTif);
    }
};

// A deposit of THB 1,234.56 to the rig's account, accepted by the host.
bool openDeposit(CustomerEngine &main)
{
    Deposit &deposit = main.deposit();
    TransHeadRecord &tr = deposit.tr;
    ClearTrans(deposit);
    ClearTransResult(deposit);
    ResetChequeDocs(deposit);
    main.session().ClearChequeCounters();
    MultiTiff::instance().ResetImageRecords(deposit);
    const QDate today = QDate::currentDate();
    tr.strmachid = SP.strMachID;
    tr.strdt = today.toString(Qt::ISODate);
    tr.strtm = tr.strdt + QStringLiteral(" 10:00:00");
    tr.strbussdate = tr.strdt;
    tr.intheadid = GetNextHeadId(tr.strmachid, tr.strdt).value_or(1);
    tr.straccno = QStringLiteral("123456782012");
    tr.lngacctype = 1;
    tr.curttlamt = 123456;
    tr.strrefno = QStringLiteral("BENCH");
    tr.strtranstype = QStringLiteral("D");
    return InsertTransHead(tr);
}

int chequeRowsWithImages()
{
    return GetRst(*gSettings.DBConn, QStringLiteral("SELECT COUNT(*) FROM TRANS_DET WHERE FRONT <> ''")).field(0).toInt();
}

void BM_KioskWorkPerAcceptedCheque(benchmark::State &state)
{
    ensureApplication();
    RecordingPrompter prompter;
    TempSite site;
    if (!site.isValid() || !site.start()) {
        state.SkipWithError("the site could not be prepared");
        return;
    }
    // The kiosk logs to its file as a branch's kiosk does (the rig's setting).
    if (!writeBytes(site.path() + QStringLiteral("config/frmlogger.conf"),
                    QStringLiteral("[StartUp%20Settings]\nlog%20on%20file=True\nlog%20nowhere=False\n"
                                   "overwrite%20file=1\nlog%20on%20NT%20log=0\nlog%20file%20name=%1events.log\n")
                        .arg(site.path())
                        .toUtf8())) {
        state.SkipWithError("the logger could not be set up");
        return;
    }
    frmLogger::instance().init();
    if (!gSettings.DBConn->execute(QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO) VALUES "
                                                  "('024', '001'), ('040', '001'), ('040', '012')"))
        || !InitSeqNo(QStringLiteral("12"), 100000, 99999990, 100000) || !OpenJournal()) {
        state.SkipWithError("the site's tables could not be prepared");
        return;
    }
    ReceiptPrinters::instance().choose(frmPrinterConfig::SerialPrinter);
    const QString bussDateFolder = site.path() + QStringLiteral("BussDate/");
    QDir().mkpath(bussDateFolder);
    frmScanner &scanner = frmScanner::instance();
    scanner.ImagesPath = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    const QString scannerFolder = gSettings.ChqImgPath + scanner.ImagesPath + QLatin1Char('/');
    QDir().mkpath(scannerFolder);

    ChequeImages images;
    if (!images.load(site.path())) {
        state.SkipWithError("the cheque images could not be drawn");
        return;
    }

    // The scanner's end of the link: it takes the kiosk's orders.
    QTcpServer scannerEnd;
    scannerEnd.listen(QHostAddress::LocalHost);
    QObject::connect(&scannerEnd, &QTcpServer::newConnection, &scannerEnd, [&scannerEnd] {
        while (QTcpSocket *socket = scannerEnd.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    });
    scanner.DAVImg().setSocketAddress(QStringLiteral("127.0.0.1:") + QString::number(scannerEnd.serverPort()));
    if (scanner.DAVImg().OpenSocket()) {
        state.SkipWithError("the scanner link did not open");
        return;
    }

    frmMain window(site.context());
    window.show();
    CustomerEngine &main = window.engine();
    main.deposit().BussDateFolder = bussDateFolder;
    window.customerScreen().customerWindow().setMovie(new ScriptedCustomer(CustomerScenario {}));
    main.bindScanner();
    if (!openDeposit(main)) {
        state.SkipWithError("no deposit could be opened");
        return;
    }
    main.SendTimeout(CustomerState(26));

    int document = 0;
    int rootSerial = 0;
    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(ChequeRuns);
    cpu.reserve(ChequeRuns);
    for (auto _ : state) {
        if (document == ChequesPerDeposit) {
            if (!openDeposit(main)) {
                state.SkipWithError("no deposit could be opened");
                break;
            }
            document = 0;
        }
        ++document;
        const QString id = QString::number(document);
        const QString root = QStringLiteral("BENCH%1").arg(++rootSerial, 6, 10, QLatin1Char('0'));
        const QString codeLine = QStringLiteral("o%1o040d0012t1234567890o01").arg(100000 + rootSerial % 900000);
        if (!images.store(scannerFolder + root)) {
            state.SkipWithError("the scanner's image files could not be written");
            break;
        }

        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuSeconds();
        ScannerLink &link = scanner.DAVImg();
        link.feed(scannerLine(QStringLiteral("MSG"), { QStringLiteral("!E01,") + id + QLatin1Char(',') }));
        link.feed(scannerLine(QStringLiteral("MSG"), { QLatin1Char('|') + codeLine + QLatin1Char('|') + id + QLatin1Char('|') }));
        link.feed(scannerLine(QStringLiteral("MSG"), { QStringLiteral("!E25,") + id + QLatin1Char(',') }));
        link.feed(scannerLine(QStringLiteral("STORED"), { QStringLiteral("0"), id, root }));
        link.feed(scannerLine(QStringLiteral("MSG"), { QStringLiteral("!E99,") + id + QLatin1Char(',') }));
        // The kiosk's orders go out to the scanner, its windows repaint.
        QCoreApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall.push_back(seconds);
        cpu.push_back(threadCpuSeconds() - cpuBefore);
    }
    if (QFileInfo(site.path() + QStringLiteral("events.log")).size() == 0) {
        state.SkipWithError("the kiosk's log file was not written: the path measured is not the kiosk's");
        return;
    }
    const qint64 cheques = qint64(wall.size());
    if (cheques > 0 && chequeRowsWithImages() != cheques) {
        state.SkipWithError("not every cheque was recorded with its images: the path measured is not the accepted one");
        return;
    }
    if (cheques > 0) {
        const double least = *std::min_element(wall.begin(), wall.end());
        const double middle = median(wall);
        const double cpuMiddle = median(cpu);
        state.counters["min_ms"] = least * 1000.0;
        state.counters["median_ms"] = middle * 1000.0;
        state.counters["median_cpu_ms"] = cpuMiddle * 1000.0;
        state.counters["ratio_to_600ms"] = middle / ScannerCycleSeconds;
        std::printf("ratio: kiosk work per accepted cheque, median %.2f ms (min %.2f, processor %.2f) / 600 ms "
                    "scanner cycle = %.4f; goal %.4f (%.0f ms), aim %.4f (%.0f ms) (%lld cheques)\n",
                    middle * 1000.0, least * 1000.0, cpuMiddle * 1000.0, middle / ScannerCycleSeconds,
                    GoalSeconds / ScannerCycleSeconds, GoalSeconds * 1000.0, AimSeconds / ScannerCycleSeconds,
                    AimSeconds * 1000.0, cheques);
    }
    window.customerScreen().releaseWindows();
    CloseJournal();
}

// The check the scanner object makes of a cheque's four image files before
// the cheque is taken (structure only), against decoding the four pictures
// whole: the check is in the accepted cheque's path above; a decode would
// add its time there.
void imageFilesPerCheque(benchmark::State &state, bool decode)
{
    ensureApplication();
    QTemporaryDir folder;
    ChequeImages images;
    if (!folder.isValid() || !images.load(folder.path() + QLatin1Char('/'))
        || !images.store(folder.path() + QStringLiteral("/cheque"))) {
        state.SkipWithError("the cheque images could not be drawn");
        return;
    }
    const QStringList files { folder.filePath(QStringLiteral("cheque.front.jpg")),
                              folder.filePath(QStringLiteral("cheque.rear.jpg")),
                              folder.filePath(QStringLiteral("cheque.front.tif")),
                              folder.filePath(QStringLiteral("cheque.rear.tif")) };
    std::vector<double> wall;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool whole = true;
        for (const QString &file : files) {
            if (decode) {
                QImageReader reader(file);
                whole = !reader.read().isNull() && whole;
            } else {
                whole = ImageFileCheck::isWholeFile(file, nullptr) && whole;
            }
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall.push_back(seconds);
        if (!whole) {
            state.SkipWithError("a whole cheque image was refused");
            return;
        }
    }
    const double middle = median(wall);
    state.counters["median_ms"] = middle * 1000.0;
    state.counters["ratio_to_600ms"] = middle / ScannerCycleSeconds;
    std::printf("ratio: %s of a cheque's four image files, median %.3f ms / 600 ms scanner cycle = %.5f; "
                "against the aim for the whole cheque (%.0f ms) = %.3f\n",
                decode ? "a whole decode" : "the check", middle * 1000.0, middle / ScannerCycleSeconds,
                AimSeconds * 1000.0, middle / AimSeconds);
}

void BM_ChequeImageFilesChecked(benchmark::State &state)
{
    imageFilesPerCheque(state, false);
}

void BM_ChequeImageFilesDecoded(benchmark::State &state)
{
    imageFilesPerCheque(state, true);
}

} // namespace

BENCHMARK(BM_ChequeImageFilesChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ChequeImageFilesDecoded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KioskWorkPerAcceptedCheque)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ChequeRuns);

BENCHMARK_MAIN();
