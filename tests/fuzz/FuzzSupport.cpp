#include "tests/fuzz/FuzzSupport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "tests/support/FakeClockSetter.h"
#include "tests/support/TempSite.h"

#include <QApplication>
#include <QFile>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

void initApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZARN_TEST", "1");
    qputenv("ZARN_AUTOANSWER", "1");
    // Bad input makes the code under test warn on every run; the fuzzer's
    // own output is what matters. Fatal messages still abort.
    qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "zarn-fuzz";
    static char *argv[] = { name, nullptr };
    new QApplication(argc, argv);
}

FakeClock &clock()
{
    static FakeClock fake { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
    return fake;
}

TempSite &startedSite()
{
    initApplication();
    // A static object, so that the site's folder goes when the run ends.
    static TempSite site;
    static const bool started = [] {
        Clock::setInstance(&clock());
        // The host's clock setting moves the fake clock, never the machine's.
        static FakeClockSetter setter(&clock());
        if (!site.isValid() || !site.start()) {
            std::fprintf(stderr, "fuzz: cannot start a site: %s\n", qPrintable(site.error()));
            std::abort();
        }
        // Neither the log file nor the system log: a fuzz run logs millions of lines.
        frmLogger::Settings quiet = frmLogger::instance().settings();
        quiet.logOnFile = false;
        quiet.logNowhere = true;
        quiet.logErrorOnNt = 0;
        frmLogger::instance().setSettings(quiet);
        // Commits need not survive a power cut here; they must be fast.
        if (gSettings.DBConn)
            gSettings.DBConn->executeScript(QStringLiteral("PRAGMA synchronous = OFF"));
        return true;
    }();
    (void)started;
    return site;
}

QByteArray nextPart(const uint8_t *&data, size_t &size)
{
    if (size < 2)
        return QByteArray();
    const size_t length = std::min(size - 2, (size_t(data[0]) << 8) | data[1]);
    const QByteArray part = bytesOf(data + 2, length);
    data += 2 + length;
    size -= 2 + length;
    return part;
}

void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace FuzzSupport
