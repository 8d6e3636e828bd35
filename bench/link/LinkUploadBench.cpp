// A 5 MB batch uploaded to the Jox simulator over loopback TLS: through the
// Duskel link, and through the curl command line on the same file and host.
// Each round opens a fresh connection, so both pay the same handshake.
#include "link_control/DuskelCtl.h"
#include "platform/ClassRegistry.h"
#include "sim/hosts/JoxSim.h"
#include "tools/certs/TestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times the upload of one random 5 MB file to a local simulator, first through the link class and
// then by starting curl. Both benchmarks share a single UploadBench, which makes the certificates,
// the file and the running simulator on first use. If any of that fails, ready stays false and
// they skip. Main pairs the two timings by the labels given to them.
constexpr qint64 BatchSize = 5 * 1024 * 1024;
const char *const UploadPath = "/app/?chqdep?deviceid=0001&filename=KV20260301_0001_01.zip&&splitdeposit=N";

// Member order matters: argc and argv must exist before app, which keeps referring to them.
// Destruction runs backwards, so the simulator goes before the certificate folder, and app
// outlives both.
struct UploadBench
{
    // The class registry finds the link libraries beside the program.
    int argc = 1;
    char programName[16] = "bench_link";
    char *argv[2] = { programName, nullptr };
    QCoreApplication app { argc, argv };

    QTemporaryDir dir;
    QString certs;
    QString batch;
    JoxSim jox;
    bool ready = false;

    UploadBench()
    {
        certs = dir.filePath(QStringLiteral("Certs"));
        batch = dir.filePath(QStringLiteral("KV20260301_0001_01.zip"));
        QByteArray bytes(BatchSize, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
        QFile file(batch);
        // The chain stops at the first failure, and a short write also leaves ready false.
        ready = TestCertificates::create(certs) && file.open(QIODevice::WriteOnly) && file.write(bytes) == BatchSize;
        file.close();
        jox.setKeepUploadBodies(false);
        ready = ready && jox.start(certs);
        // Set here because BM_DuskelUpload5MB calls bench() before it creates its link.
        qputenv("ZARN_CERT_DIR", QFile::encodeName(certs));
    }
};

UploadBench &bench()
{
    static UploadBench instance;
    return instance;
}

void BM_DuskelUpload5MB(benchmark::State &state)
{
    UploadBench &b = bench();
    std::unique_ptr<DuskelCtl> link(ClassRegistry::createAs<DuskelCtl>(QString::fromLatin1(DuskelCtl::ClassId)));
    if (!b.ready || !link) {
        state.SkipWithError("set-up failed");
        return;
    }
    const BenchRatios::Timing timing(state, "curl library link");
    for (auto _ : state) {
        link->setHostName(QStringLiteral("127.0.0.1"));
        link->setPortNo(b.jox.port());
        link->setMethod(QStringLiteral("POST"));
        link->setObjectURL(QString::fromLatin1(UploadPath));
        link->setFilename(b.batch);
        link->Open();
        const qint32 result = link->UploadFile();
        // Closed before the result is looked at, so a failed round does not leave the connection
        // open.
        link->Close();
        if (result != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * BatchSize);
}
// Wall-clock time is used because much of an upload is waiting, which this thread's processor time
// would not show.
BENCHMARK(BM_DuskelUpload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandLineUpload5MB(benchmark::State &state)
{
    UploadBench &b = bench();
    if (!b.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    const QDir certs(b.certs);
    // The list goes to curl without a shell, so the & signs in the address need no quoting. --fail
    // turns an HTTP error into a non-zero exit code, and the empty Expect: header keeps curl from
    // waiting for a 100 Continue reply. The replace touches only the path, whose second question
    // mark reaches curl as %3F.
    const QStringList arguments {
        QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
        QStringLiteral("--output"), QStringLiteral("/dev/null"),
        QStringLiteral("--cacert"), certs.filePath(QStringLiteral("ca-bundle.pem")),
        QStringLiteral("--cert"), certs.filePath(QStringLiteral("machine-cert.pem")),
        QStringLiteral("--key"), certs.filePath(QStringLiteral("machine-key.pem")),
        QStringLiteral("--header"), QStringLiteral("Content-Type: multipart/form-data"),
        QStringLiteral("--header"), QStringLiteral("Expect:"),
        QStringLiteral("--data-binary"), QStringLiteral("@") + b.batch,
        QStringLiteral("https://127.0.0.1:%1").arg(b.jox.port()) + QString::fromLatin1(UploadPath)
            .replace(QStringLiteral("?deviceid"), QStringLiteral("%3Fdeviceid")),
    };
    const BenchRatios::Timing timing(state, "curl command line");
    for (auto _ : state) {
        // execute() waits for curl to end, so starting the process is part of each timing. It
        // returns curl's exit code, or a negative number if curl could not start or crashed.
        if (QProcess::execute(QStringLiteral("curl"), arguments) != 0) {
            state.SkipWithError("curl failed (is the curl package installed?)");
            break;
        }
    }
    // Iterations times 5,242,880 bytes lets google benchmark print a transfer rate.
    state.SetBytesProcessed(state.iterations() * BatchSize);
}
BENCHMARK(BM_CurlCommandLineUpload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    return BenchRatios::runAndPrint(argc, argv, [] {
        BenchRatios::printAgainst("5 MB upload, the kiosk's", "curl library link", "curl command line");
    });
}
