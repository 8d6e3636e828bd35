/*
 * Sets up a complete kiosk environment for tests in a temporary folder: a site with its database
 * and settings, the two hosts inside this process, and the device simulators, the kiosk and the
 * uploader as child processes. createSite() comes first, since the hosts, the devices and the
 * kiosk all work from the site. The hosts and the scanner choose free ports, which are written
 * into the site's settings, so they have to be started before the kiosk reads them. Tests then
 * follow a run through the kiosk's output, the site's files and its database, and the destructor
 * takes everything down again.
 */
#include "sim/rig/KioskRig.h"

#include "ini_component/IniFile.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "platform/ClassRegistry.h"
#include "platform/WaitUntil.h"
#include "tools/site/SiteBuilder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUuid>

#include <csignal>

const char *const KioskRig::CustomerTracks
    = "%B588888123456782012^RIG/CUSTOMER^2912101000000000000~"
      ";588888123456782012=29121010000012345~"
      "02588888123456782012=0000000000000000000003000000020000029121=000000000000=000000000000==";
// These are the last twelve digits of CustomerCardNumber, which the customer's tracks carry as
// well; the three have to change together.
const char *const KioskRig::CustomerAccount = "123456782012";
const char *const KioskRig::CustomerCardNumber = "588888123456782012";
const char *const KioskRig::SupervisorTracks = "%BSUPERVISOR^KELV BRANCH^?~5804612912~";

namespace {

// Counts separately for the start of a process and for its ready text, so startDevice() may take
// twice as long.
constexpr int ProgramStartMs = 15000;

// The parameter files Jox hands out at start-up: the transaction codes, the
// banks and branches, and a sorter group file for each clearing date the
// kiosk may ask for.
QMap<QString, QByteArray> joxParameterFiles()
{
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("KV_CQ_TC.DAT"),
                 QByteArrayLiteral("HEADER 20260101\r\n01764\r\n02764\r\n03764\r\n04764\r\n"
                                   "JOX             0000004000000000000010\r\n"));
    files.insert(QStringLiteral("KV_CQ_BK_BR.DAT"),
                 QByteArrayLiteral("HEADER 20260101\r\n024001764\r\n024002764\r\n040001764\r\n040012764\r\n"
                                   "JOX             0000004000000000000016\r\n"));
    // Twelve files, from yesterday to ten days ahead, reckoned from the day the rig runs.
    for (int day = -1; day <= 10; ++day) {
        const QString date = QDate::currentDate().addDays(day).toString(QStringLiteral("yyyyMMdd"));
        files.insert(QStringLiteral("KV%1_0001_SRT_GP.DAT").arg(date),
                     QByteArrayLiteral("SRTGRP0001DM000010000999900000100\r\n"));
    }
    return files;
}

// A short write counts as a failure too. The error pointer is used without a check, so callers
// that ignore the text still pass a string.
bool writeFile(const QString &fileName, const QByteArray &content, QString *error)
{
    QFile file(fileName);
    // Like everything of the site, for the kiosk's user only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("cannot write ") + fileName;
        return false;
    }
    return true;
}

// A file that cannot be read gives the same empty text as an empty one.
QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

KioskRig::KioskRig(const QString &binFolder)
    : m_binFolder(binFolder.isEmpty() ? QCoreApplication::applicationDirPath() : binFolder)
{
    // Any non-empty value of the variable keeps the folder after the run; the rest of the rig asks
    // autoRemove() whether that is so.
    m_folder.setAutoRemove(qEnvironmentVariableIsEmpty("ZARN_RIG_KEEP"));
    // The trailing slash lets file names be appended directly. Without a folder the path stays
    // empty, which uploaderPid() checks for.
    if (m_folder.isValid())
        m_site = m_folder.path() + QStringLiteral("/site/");
}

// The kiosk goes first, while the devices and hosts it talks to are still there. The database is
// closed here in the body because the temporary folder is removed later, when the members are
// destroyed.
KioskRig::~KioskRig()
{
    if (m_kiosk.state() != QProcess::NotRunning && !stopKiosk())
        killKiosk();
    // The uploader is found through its lock, so one that this rig did not start itself is ended
    // as well. A pid of 0 must not get through: kill() would signal the rig's whole process group.
    if (const qint64 pid = uploaderPid())
        ::kill(pid_t(pid), SIGTERM);
    for (QProcess *process : { &m_uploader, &m_scanner, &m_cardReader, &m_printer })
        stopProcess(*process);
    // Waits until the kiosk and the devices have stopped, so that the last requests are included.
    if (!m_folder.autoRemove())
        keepHostTraffic();
    m_tesk.stop();
    m_jox.stop();
    m_database.reset();
}

void KioskRig::keepHostTraffic()
{
    // A kept site is looked at after the run: what the hosts received goes
    // beside it, since the hosts lived in this process.
    const QString folder = m_folder.path() + QStringLiteral("/hosts/");
    QDir().mkpath(folder + QStringLiteral("jox"));
    QByteArray requests;
    for (const QByteArray &message : m_tesk.messages())
        requests += message + '\n';
    // Filled but not looked at: a failure to keep the traffic does not disturb the teardown.
    QString error;
    writeFile(folder + QStringLiteral("tesk-requests.txt"), requests, &error);
    // The running number keeps uploads of the same name apart and shows their order: 01-NAME,
    // 02-NAME.
    int number = 0;
    for (const JoxSim::Upload &upload : m_jox.uploads())
        writeFile(folder + QStringLiteral("jox/%1-%2").arg(++number, 2, 10, QLatin1Char('0')).arg(upload.fileName),
                  upload.body, &error);
    writeFile(folder + QStringLiteral("kiosk-output.txt"), kioskOutputFrom(0), &error);
}

void KioskRig::setKeptName(const QString &name)
{
    QString error;
    // A folder about to be removed needs no name.
    if (!m_folder.autoRemove())
        writeFile(m_folder.path() + QStringLiteral("/kept-name.txt"), name.toUtf8(), &error);
}

QString KioskRig::program(const QString &name) const
{
    return m_binFolder + QLatin1Char('/') + name;
}

// Builds the site in the order its parts depend on each other: SiteBuilder makes the files, then
// the settings, the database rows and the log configuration are changed in place. A failure
// returns at once and leaves a half-built site behind.
bool KioskRig::createSite(QString *error, int moreChequesSeconds)
{
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!SiteBuilder::init(m_site, error, QString(), SiteBuilder::SigningKey::Test))
        return false;
    // Past the cut-off the kiosk asks whether to deposit for the next business
    // day, which the rig's customers do not expect: their deposits are the
    // day's, whatever the hour the tests run at.
    if (!setIni(QStringLiteral("CUTOFF"), QStringLiteral("CutOffHour"), QStringLiteral("23"), error)
        || !setIni(QStringLiteral("CUTOFF"), QStringLiteral("CutOffMinute"), QStringLiteral("59"), error))
        return false;
    QDir(m_site).mkpath(QStringLiteral("Receipts"));
    QFile::setPermissions(receiptsFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The customer's card is good only with an account row to match, so the account comes from the
    // same constant that belongs to the tracks.
    const QString account = QString::fromLatin1(CustomerAccount);
    if (!database().execute(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, "
                                           "LASTUPDATE, TRANXFLAG) VALUES (?, 'RIG CUSTOMER', 'TH', '001', ?, 'A')"),
                            { account, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) },
                            QStringLiteral("KioskRig"))
        || !database().execute(QStringLiteral("UPDATE SYSTEM_TIMER SET TIMER_SEC = ? WHERE TIMER_CODE = '100B'"),
                               { moreChequesSeconds }, QStringLiteral("KioskRig"))) {
        *error = QStringLiteral("cannot prepare the site's database");
        return false;
    }

    // kioskLog() names events.log in the site unless logKioskTo() has been given another file
    // before.
    return logKioskTo(kioskLog(), error);
}

bool KioskRig::logKioskTo(const QString &fileName, QString *error)
{
    // Set first, because the text below takes the name from kioskLog(); an empty name thus falls
    // back to events.log.
    m_kioskLog = fileName;
    // The kiosk's log goes to a file the tests can read.
    return writeFile(m_site + QStringLiteral("config/frmlogger.conf"),
                     QStringLiteral("[StartUp%20Settings]\n"
                                    "log%20on%20file=True\n"
                                    "log%20nowhere=False\n"
                                    "overwrite%20file=1\n"
                                    "log%20on%20NT%20log=0\n"
                                    "log%20file%20name=%1\n")
                         .arg(kioskLog())
                         .toUtf8(),
                     error);
}

// Puts a credit card into the account table under its lookup key instead of its number, with the
// holder's name padded to 70 characters. The site and its INI file must exist already.
bool KioskRig::addCreditCard(const QString &number, const QString &holder, QString *error)
{
    IniFile ini;
    // The INI file names the key file relative to the site.
    const QString keyFile = m_site + ini.ReadINI(QStringLiteral("CARDKEY"), QStringLiteral("KeyFile"),
                                                 m_site + QStringLiteral("ZarnKiosk.ini"));
    // lookupKey() below works with the keys loaded here, so they have to be this site's keys.
    if (!CardKeys::load(keyFile, error))
        return false;
    if (!database().execute(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, ?, ?)"),
                            { CardKeys::lookupKey(number), holder.leftJustified(70),
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) },
                            QStringLiteral("KioskRig"))) {
        *error = QStringLiteral("cannot add the credit card to the site's account table");
        return false;
    }
    return true;
}

bool KioskRig::setIni(const QString &section, const QString &key, const QString &value, QString *error)
{
    IniFile ini;
    if (!ini.WriteINI(section, key, value, m_site + QStringLiteral("ZarnKiosk.ini"))) {
        *error = QStringLiteral("cannot write [%1] %2 into the site's INI file").arg(section, key);
        return false;
    }
    return true;
}

bool KioskRig::startHosts(const TeskScenario &tesk, const JoxScenario &jox, QString *error)
{
    // A copy, so that the caller's scenario stays free of the standard files.
    JoxScenario joxWithFiles = jox;
    const QMap<QString, QByteArray> files = joxParameterFiles();
    // A file the caller supplies wins over the standard one of the same name, which lets a test
    // hand out a different or damaged file.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (!joxWithFiles.files.contains(it.key()))
            joxWithFiles.files.insert(it.key(), it.value());
    m_tesk.setScenario(tesk);
    m_jox.setScenario(joxWithFiles);
    const QString certs = m_site + QStringLiteral("Certs");
    // Port 0 lets the system pick a free port, so several rigs can run side by side; port() tells
    // afterwards which one it was.
    if (!m_tesk.start(certs, 0, error) || !m_jox.start(certs, 0, error))
        return false;
    // Ports and process numbers differ from run to run, so they are collected here as they are
    // drawn.
    m_drawnNumbers << QString::number(m_tesk.port()) << QString::number(m_jox.port());
    // Both Jox sections point at the same simulated host.
    return setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("PortNo"), QString::number(m_tesk.port()), error)
        && setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("PortNo"), QString::number(m_jox.port()), error)
        && setIni(QStringLiteral("JOXPARAMSVOSK"), QStringLiteral("PortNo"), QString::number(m_jox.port()), error);
}

// Starts a simulator in the site's folder and waits until its output holds the ready text, then
// returns the whole line around that text. What is read here is gone from the process, so
// cardReaderOutput() and scannerOutput() begin after it.
bool KioskRig::startDevice(QProcess &process, const QString &name, const QStringList &arguments,
                           const QString &readyText, QString *readyLine, QString *error)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_site);
    process.start(program(name), arguments);
    if (!process.waitForStarted(ProgramStartMs)) {
        *error = name + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    m_drawnNumbers << QString::number(process.processId());
    // Collected over all reads, since the ready text may arrive in pieces.
    QByteArray output;
    // The wait also ends when the process exits, so that a crash is reported at once and not after
    // the full limit. That is why the text is searched for again below.
    const bool ready = waitUntil(
        [&] {
            output += process.readAll();
            return output.contains(readyText.toUtf8()) || process.state() == QProcess::NotRunning;
        },
        ProgramStartMs);
    const int at = output.indexOf(readyText.toUtf8());
    if (!ready || at < 0) {
        *error = name + QStringLiteral(" is not ready: ") + QString::fromUtf8(output);
        return false;
    }
    const int end = output.indexOf('\n', at);
    // For "a\nlistening on :5000\n" the text is found at 2, the line begins at 2 and ends at 20.
    // On the first line lastIndexOf() gives -1, so the line begins at 0.
    const int begin = output.lastIndexOf('\n', at) + 1;
    *readyLine = QString::fromUtf8(output.mid(begin, end < 0 ? -1 : end - begin)).trimmed();
    return true;
}

bool KioskRig::startScanner(const QByteArray &scenarioJson, QString *error)
{
    const QString scenario = m_folder.path() + QStringLiteral("/scanner.json");
    QString line;
    if (!writeFile(scenario, scenarioJson, error)
        || !startDevice(m_scanner, QStringLiteral("scanner-sim"),
                        { QStringLiteral("--scenario"), scenario, QStringLiteral("--port"), QStringLiteral("0") },
                        QStringLiteral("listening on"), &line, error))
        return false;
    // Takes the first colon followed by digits: "listening on host:5000" gives 5000.
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral(":(\\d+)")).match(line);
    if (!port.hasMatch()) {
        *error = QStringLiteral("scanner-sim names no port: ") + line;
        return false;
    }
    m_drawnNumbers << port.captured(1);
    // The kiosk finds the scanner at the address of its scanner settings.
    const QString settings = m_site + QStringLiteral("config/frmDAV.conf");
    QString text = readText(settings);
    // The (?m) makes ^ and $ match at each line, so just this setting changes. The %20 belongs to
    // the key as the file spells it.
    text.replace(QRegularExpression(QStringLiteral("(?m)^Socket%20address=.*$")),
                 QStringLiteral("Socket%20address=127.0.0.1:") + port.captured(1));
    return writeFile(settings, text.toUtf8(), error);
}

// The reader takes COM 4 and the printer COM 3; both simulators get the site so that they can
// enter their device themselves.
bool KioskRig::startCardReader(const QByteArray &scenario, QString *error)
{
    const QString file = m_folder.path() + QStringLiteral("/cardreader.scn");
    QString line;
    return writeFile(file, scenario, error)
        && startDevice(m_cardReader, QStringLiteral("cardreader-sim"),
                       { QStringLiteral("--site"), m_site, QStringLiteral("--com"), QStringLiteral("4"),
                         QStringLiteral("--scenario"), file },
                       QStringLiteral("reader on"), &line, error);
}

// The bytes are collected raw and decoded as a whole, because a read may end in the middle of a
// UTF-8 character.
QString KioskRig::cardReaderOutput()
{
    m_cardReaderOutput += m_cardReader.readAll();
    return QString::fromUtf8(m_cardReaderOutput);
}

QString KioskRig::scannerOutput()
{
    m_scannerOutput += m_scanner.readAll();
    return QString::fromUtf8(m_scannerOutput);
}

// The receipts go to the folder that receiptImages() lists. Once the "device" line has come, the
// printer is already in the site's port map.
bool KioskRig::startPrinter(const QByteArray &scenarioJson, QString *error)
{
    const QString file = m_folder.path() + QStringLiteral("/printer.json");
    QString line;
    return writeFile(file, scenarioJson, error)
        && startDevice(m_printer, QStringLiteral("printer-sim"),
                       { QStringLiteral("--scenario"), file, QStringLiteral("--out"), receiptsFolder(),
                         QStringLiteral("--site"), m_site, QStringLiteral("--com"), QStringLiteral("3") },
                       QStringLiteral("device"), &line, error);
}

// Returns as soon as the process runs, not when the kiosk is ready; callers follow its output for
// that. The hosts and devices have to be up by then, with their ports in the settings.
bool KioskRig::startKiosk(const QByteArray &customerJson, QString *error, int answerDelayMs)
{
    // A new name for each start, so a restarted kiosk does not overwrite the script of the run
    // before, which a kept folder still holds.
    const QString scenario
        = m_folder.path() + QStringLiteral("/customer-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (!writeFile(scenario, customerJson, error))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Variables from the shell that runs the tests would otherwise reach the kiosk and steer it
    // away from this site.
    environment.remove(QStringLiteral("ZARN_CERT_DIR"));
    environment.remove(QStringLiteral("ZARN_HOME"));
    environment.remove(QStringLiteral("ZARN_TEST"));
    environment.insert(QStringLiteral("ZARN_CUSTOMER_SCENARIO"), scenario);
    environment.insert(QString::fromLatin1(ClassRegistry::TestPlugInFolderVariable), m_binFolder);
    environment.insert(QStringLiteral("ZARN_CUSTOMER_DELAY_MS"), QString::number(answerDelayMs));
    // Removed first and set again only if the rig has a script, so a value inherited from outside
    // never counts. The kill point below is handled in the same way.
    environment.remove(QStringLiteral("ZARN_SUPERVISOR_SCENARIO"));
    if (!m_supervisorScenario.isEmpty())
        environment.insert(QStringLiteral("ZARN_SUPERVISOR_SCENARIO"), m_supervisorScenario);
    environment.remove(QStringLiteral("ZARN_KILL_POINT"));
    if (!m_killPoint.isEmpty())
        environment.insert(QStringLiteral("ZARN_KILL_POINT"), m_killPoint);
    environment.insert(QStringLiteral("ZARN_AUTOANSWER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_kiosk.setProcessEnvironment(environment);
    m_kiosk.setProcessChannelMode(QProcess::MergedChannels);
    m_kiosk.setWorkingDirectory(m_site);
    // Output, screens and presses are those of the current run; the previous run's are dropped
    // here.
    m_kioskOutput.clear();
    m_kiosk.start(program(QStringLiteral("ZarnKiosk")),
                  QStringList { QStringLiteral("/RUN"), QStringLiteral("--home"), m_site } + m_kioskSwitches);
    if (!m_kiosk.waitForStarted(ProgramStartMs)) {
        *error = QStringLiteral("ZarnKiosk did not start: ") + m_kiosk.errorString();
        return false;
    }
    m_drawnNumbers << QString::number(m_kiosk.processId());
    return true;
}

bool KioskRig::setSupervisorScenario(const QByteArray &json, QString *error)
{
    const QString scenario = m_folder.path() + QStringLiteral("/supervisor.json");
    if (!writeFile(scenario, json, error))
        return false;
    // Takes effect at the next startKiosk(), not in a kiosk already running.
    m_supervisorScenario = scenario;
    return true;
}

// Reads the presses out of the kiosk's output so far, in order and with repeats. Each call goes
// through the whole output again, so the list grows during a run.
QStringList KioskRig::supervisorPresses()
{
    static const QRegularExpression pressed(QStringLiteral("(?m)^supervisor: presses (.+)$"));
    QStringList presses;
    for (const QRegularExpressionMatch &match : pressed.globalMatch(kioskOutput()))
        presses.append(match.captured(1).trimmed());
    return presses;
}

// Asks the kiosk to end and waits up to 30 seconds. On false it is still running, and it is for
// the caller to kill it, as the destructor does.
bool KioskRig::stopKiosk()
{
    if (m_kiosk.state() == QProcess::NotRunning)
        return true;
    m_kiosk.terminate();
    return waitUntil([&] { return m_kiosk.state() == QProcess::NotRunning; }, 30000);
}

// Ends the kiosk without giving it a chance to clean up, as a crash or a power cut would.
void KioskRig::killKiosk()
{
    if (m_kiosk.state() == QProcess::NotRunning)
        return;
    m_kiosk.kill();
    m_kiosk.waitForFinished(10000);
}

bool KioskRig::kioskRunning() const
{
    return m_kiosk.state() != QProcess::NotRunning;
}

qint64 KioskRig::kioskPid() const
{
    return m_kiosk.processId();
}

qint64 KioskRig::uploaderPid() const
{
    if (m_site.isEmpty())
        return 0;
    const QString text = readText(m_site + QStringLiteral("zarnUpload.lock"));
    bool ok = false;
    // The process number is the first line of the lock file; a missing, empty or garbled file
    // leaves ok false and gives 0.
    const qint64 pid = text.section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return 0;
    // Only a running uploader counts, not a stale lock or a reused number.
    return readText(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(QLatin1String("zarnUpload")) ? pid : 0;
}

void KioskRig::killUploader()
{
    const qint64 pid = uploaderPid();
    if (pid == 0)
        return;
    ::kill(pid_t(pid), SIGKILL);
    // A killed child that has not been reaped yet has an empty cmdline under /proc, so it already
    // counts as gone here.
    waitUntil([&] { return uploaderPid() == 0; }, 10000);
}

// Success means that the lock names the very process started here. An uploader already running
// keeps the lock, and the start then fails.
bool KioskRig::startUploader(QString *error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZARN_CERT_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_uploader.setProcessEnvironment(environment);
    m_uploader.setProcessChannelMode(QProcess::MergedChannels);
    m_uploader.setWorkingDirectory(m_site);
    m_uploader.start(program(QStringLiteral("zarnUpload")),
                     { QStringLiteral("--home"), m_site, QStringLiteral("/run") });
    if (!m_uploader.waitForStarted(ProgramStartMs)) {
        *error = QStringLiteral("zarnUpload did not start: ") + m_uploader.errorString();
        return false;
    }
    m_drawnNumbers << QString::number(m_uploader.processId());
    // The wait ends as well when the process exits early, so the lock is compared once more after
    // it.
    if (!waitUntil([&] { return uploaderPid() == m_uploader.processId() || m_uploader.state() == QProcess::NotRunning; },
                   ProgramStartMs)
        || uploaderPid() != m_uploader.processId()) {
        *error = QStringLiteral("zarnUpload did not take its lock: ") + QString::fromUtf8(m_uploader.readAll());
        return false;
    }
    return true;
}

void KioskRig::stopScanner()
{
    stopProcess(m_scanner);
}

// Allows five seconds for an orderly end, then kills and waits up to five more. A process that is
// not running is left alone, so a second call does no harm.
void KioskRig::stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString KioskRig::kioskOutput()
{
    return QString::fromUtf8(kioskOutputFrom(0));
}

// Fetches what the kiosk has written since the last call and returns the output from the given
// offset. A caller that remembers the length it has seen gets just the new part; an offset past
// the end gives nothing.
QByteArray KioskRig::kioskOutputFrom(qsizetype offset)
{
    m_kioskOutput += m_kiosk.readAll();
    return m_kioskOutput.mid(offset);
}

// The screens come in the order the customer saw them, and one shown twice is listed twice.
QStringList KioskRig::screensShown()
{
    static const QRegularExpression shown(QStringLiteral("(?m)^customer: sees screen (\\S+)"));
    QStringList screens;
    for (const QRegularExpressionMatch &match : shown.globalMatch(kioskOutput()))
        screens.append(match.captured(1));
    return screens;
}

QString KioskRig::kioskLog() const
{
    return m_kioskLog.isEmpty() ? m_site + QStringLiteral("events.log") : m_kioskLog;
}

QString KioskRig::journal() const
{
    QString text;
    const QDir logs(m_site + QStringLiteral("Logs"));
    // Joined in name order, so the text runs in the order of the file names and not of the files'
    // times.
    for (const QString &name : logs.entryList({ QStringLiteral("Jn*") }, QDir::Files, QDir::Name))
        text += readText(logs.filePath(name));
    return text;
}

QStringList KioskRig::receiptImages() const
{
    QStringList images;
    const QDir folder(receiptsFolder());
    // The four-digit numbers make name order the order of the receipts: receipt-0002 comes before
    // receipt-0010. A picture still being written ends in .part and does not match.
    for (const QString &name : folder.entryList({ QStringLiteral("receipt-*.png") }, QDir::Files, QDir::Name))
        images.append(folder.filePath(name));
    return images;
}

QStringList KioskRig::receiptTexts() const
{
    QStringList texts;
    // A copy of each path, because replace() changes it in place. The renderer writes the text
    // before the picture, so a listed picture has its text.
    for (QString image : receiptImages())
        texts.append(readText(image.replace(QLatin1String(".png"), QLatin1String(".txt"))));
    return texts;
}

// Opened on first use and then shared until the destructor. The first call must come after
// SiteBuilder has made the site, as it does in createSite().
Database &KioskRig::database()
{
    if (!m_database) {
        m_database = std::make_unique<Database>();
        m_database->open(m_site + QStringLiteral("Database/zarn.db"));
    }
    return *m_database;
}

// Gives the first column of the result, or an invalid QVariant when there are no rows, which a
// test can tell from a value of 0 or an empty text.
QVariant KioskRig::value(const QString &sql, const QVariantList &params)
{
    Recordset rows = database().query(sql, params);
    return rows.isEmpty() ? QVariant() : rows.field(0);
}

bool KioskRig::waitUntil(const std::function<bool()> &condition, int limitMs)
{
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::waitUntil(condition, limitMs);
}
