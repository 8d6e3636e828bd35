// A deposit closes with its images zipped on the kiosk's one thread, so the
// batch zip should cost about what libzip alone costs for the same files:
// 30 cheques, each with a front JPEG and front and rear TIFFs, plus the XML.

#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/batch/ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/support/BenchRatios.h"

#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

// Compares the kiosk's batch zip with bare libzip calls on the same generated deposit. One
// DepositFolder, built on first use, serves both benchmarks, and both write to the same archive
// path. Their timings are stored under two labels, which main then names to print one against the
// other.
constexpr int Cheques = 30;
const QString Batch = QStringLiteral("05032607000042");

// A business-date folder holding one deposit's files.
class DepositFolder
{
public:
    DepositFolder()
    {
        // The fixed seed gives the same bytes on every run, so results can be compared between
        // runs.
        QRandomGenerator random(42);
        write(Batch + QStringLiteral(".xml"), QByteArray(2000, 'x'));
        for (int i = 1; i <= Cheques; ++i) {
            const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            write(
                Batch + QStringLiteral("F") + nn + QStringLiteral(".jpg"), noise(random, 60000, 1));
            write(
                Batch + QStringLiteral("F") + nn + QStringLiteral(".tif"), noise(random, 30000, 4));
            write(
                Batch + QStringLiteral("R") + nn + QStringLiteral(".tif"), noise(random, 20000, 4));
        }
        // Listed only after all 1 + 30 * 3 = 91 files are written; the libzip benchmark archives
        // exactly this list.
        m_files = ZipArchiver::filesWithPrefix(folder(), Batch);
    }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString zipPath() const
    {
        // The archive's name starts with the batch number as well, so it goes into a subfolder,
        // apart from the files picked by that prefix.
        return m_dir.path() + QStringLiteral("/ready/") + Batch + QStringLiteral(".ZIP");
    }
    const QStringList &files() const { return m_files; }

private:
    // JPEG data hardly compresses; bi-level TIFF data does somewhat.
    static QByteArray noise(QRandomGenerator &random, int size, int run)
    {
        // Each random byte is repeated run times: with run 1 every byte is new, with run 4 a
        // 30,000-byte file holds 7,500 values. qMin cuts the last group short when size is not a
        // multiple of run.
        QByteArray data(size, '\0');
        for (int i = 0; i < size; i += run) {
            const char value = char(random.bounded(256));
            for (int j = i; j < qMin(i + run, size); ++j)
                data[j] = value;
        }
        return data;
    }
    void write(const QString &name, const QByteArray &data)
    {
        QFile file(folder() + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    }

    QTemporaryDir m_dir;
    QStringList m_files;
};

DepositFolder &deposit()
{
    static DepositFolder folder;
    // libzip does not create missing folders, so the archive's folder must exist before either
    // benchmark runs.
    QDir().mkpath(QFileInfo(folder.zipPath()).path());
    return folder;
}

void BM_BatchZip(benchmark::State &state)
{
    DepositFolder &d = deposit();
    const BenchRatios::Timing timing(state, "batch zip");
    for (auto _ : state)
        benchmark::DoNotOptimize(MultiTiff::instance().DoZip(d.zipPath(), d.folder(), Batch));
}
BENCHMARK(BM_BatchZip)->Unit(benchmark::kMillisecond);

// The same archive written with libzip calls and nothing else.
void BM_LibzipAlone(benchmark::State &state)
{
    DepositFolder &d = deposit();
    const QByteArray zipPath = QFile::encodeName(d.zipPath());
    QList<QByteArray> paths, names;
    for (const QString &file : d.files()) {
        paths << QFile::encodeName(file);
        names << QFileInfo(file).fileName().toUtf8();
    }
    const BenchRatios::Timing timing(state, "libzip alone");
    for (auto _ : state) {
        int error = 0;
        // ZIP_TRUNCATE drops the previous round's archive, so every round starts from an empty
        // one.
        zip_t *archive = zip_open(zipPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // Offset 0 and length -1 take the file from its start to its end.
            zip_source_t *source = zip_source_file(archive, paths.at(i).constData(), 0, -1);
            const zip_int64_t index
                = zip_file_add(archive, names.at(i).constData(), source, ZIP_FL_OVERWRITE);
            // Level 1 is deflate's fastest setting.
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        }
        // libzip reads and compresses the added files only in zip_close, so this call carries most
        // of the cost and must stay inside the timed loop.
        benchmark::DoNotOptimize(zip_close(archive));
    }
}
BENCHMARK(BM_LibzipAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatios::runAndPrint(argc, argv, [] {
        BenchRatios::printAgainst("30-cheque batch zip", "batch zip", "libzip alone");
    });
}
