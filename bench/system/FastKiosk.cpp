/*
 * Runs the kiosk against simulated hosts and devices and turns its output into a timeline that a
 * benchmark can question. A Plan becomes two JSON scripts, the customer's answers and the
 * scanner's batches, which must agree on the deposits and on the cheques in each. prepare() has to
 * come first, since it stores the plan that startKiosk() uses and brings up what the kiosk talks
 * to. After that poll() adds to the list of showings and the counts per label; the lookups only
 * read these, so they are as fresh as the last poll. Memory and processor time come from /proc by
 * the kiosk's process id.
 */
#include "FastKiosk.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

// The "set" key, which carries field values to enter, is left out when there are none.
QJsonObject answer(const QString &command, const QString &args, const QJsonObject &set = {})
{
    QJsonObject object { { QStringLiteral("command"), command }, { QStringLiteral("args"), args } };
    if (!set.isEmpty())
        object.insert(QStringLiteral("set"), set);
    return object;
}

// Works in whole cents, so nothing is rounded; the amount must not be negative. 3,000,000 cents
// gives "30,000.00" grouped and "30000.00" otherwise.
QString amountText(qint64 cents, bool grouped)
{
    const QString units = QString::number(cents / 100);
    QString text;
    for (qsizetype i = 0; i < units.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "30000" that
        // is at i = 2. The test for i > 0 keeps "100" from starting with one.
        if (grouped && i > 0 && (units.size() - i) % 3 == 0)
            text += QLatin1Char(',');
        text += units.at(i);
    }
    return text + QStringLiteral(".%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The "Key:  value kB" lines of a /proc file, read at once so that the
// values belong to one moment.
QHash<QByteArray, qint64> readProcKb(const QString &file)
{
    // Stays empty when the file cannot be opened, for instance because the process has ended;
    // callers then get their own default for each key.
    QHash<QByteArray, qint64> values;
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Lines of another form, such as the address line that heads smaps_rollup, are passed
        // over. "Rss:   5120 kB" is stored as Rss = 5120.
        if (colon > 0 && line.endsWith(" kB"))
            values.insert(line.left(colon), line.mid(colon + 1).chopped(3).trimmed().toLongLong());
    }
    return values;
}

} // namespace

FastKiosk::FastKiosk() : m_rig(std::make_unique<KioskRig>()) { }

FastKiosk::~FastKiosk() = default;

QByteArray FastKiosk::customerJson(const Plan &plan)
{
    // 1,000.00 per cheque; the customer confirms the same total after the
    // cheques are counted.
    const qint64 total = qint64(plan.chequesPerDeposit) * 100000;
    // One answer for each screen label. Touching card-at-slot at A01A releases the card reader's
    // script from prepare(), which waits for that file, so the card cannot come before the screen
    // does.
    const QJsonObject perDeposit {
        { QStringLiteral("A01A"), QJsonObject { { QStringLiteral("touch"), QStringLiteral("card-at-slot") } } },
        { QStringLiteral("J01"), answer(QStringLiteral("SelLanguage"), QStringLiteral("English")) },
        { QStringLiteral("K01"), answer(QStringLiteral("Confirm"), QStringLiteral("ENTERAMT_STA"),
                                        { { QStringLiteral("DepAmtFieldvar"), amountText(total, true) } }) },
        { QStringLiteral("A13"), answer(QStringLiteral("Confirm"), QStringLiteral("ADD_REF_PROMPT_STA")) },
        { QStringLiteral("K02"), answer(QStringLiteral("Confirm"), QStringLiteral("ENTERREF_STA"),
                                        { { QStringLiteral("RefNoFieldvar"), QStringLiteral("BENCH") } }) },
        { QStringLiteral("K03"), answer(QStringLiteral("Confirm"), QStringLiteral("REENTERAMT_STA"),
                                        { { QStringLiteral("AdjAmtvar"), amountText(total, false) } }) },
        { QStringLiteral("E01"), answer(QStringLiteral("Print"),
                                        plan.imageReceipt ? QStringLiteral("ENGIMAGE") : QStringLiteral("NOIMAGE")) },
        { QStringLiteral("A12"), answer(QStringLiteral("Cancel"), QStringLiteral("NEXT_TRANS_PROMPT_STA")) },
    };
    QJsonObject scenario;
    // Each label gets an array with one copy of its answer per deposit: three deposits make three
    // equal entries under K01.
    for (auto it = perDeposit.begin(); it != perDeposit.end(); ++it) {
        QJsonArray answers;
        for (int i = 0; i < plan.deposits; ++i)
            answers.append(it.value());
        scenario.insert(it.key(), answers);
    }
    return QJsonDocument(scenario).toJson(QJsonDocument::Compact);
}

QByteArray FastKiosk::scannerJson(const Plan &plan)
{
    QJsonArray batches;
    // Counts on across the batches. The first cheque is 100001, and the remainder keeps the number
    // at six digits, so numbers stay distinct for up to 900,000 cheques.
    int serial = 0;
    for (int d = 0; d < plan.deposits; ++d) {
        QJsonArray cheques;
        for (int c = 0; c < plan.chequesPerDeposit; ++c) {
            // Cheques of another bank, numbered so that none repeats.
            const QString line = QStringLiteral("o%1o024d001t1234567890o01").arg(100000 + (++serial % 900000));
            cheques.append(QJsonObject { { QStringLiteral("codeline"), line },
                                         { QStringLiteral("images"), QStringLiteral("onboard") } });
        }
        batches.append(cheques);
    }
    const QJsonObject scenario { { QStringLiteral("stepMs"), 0 },
                                 { QStringLiteral("sortWaitMs"), 2000 },
                                 { QStringLiteral("pockets"), QStringLiteral("....") },
                                 { QStringLiteral("batches"), batches } };
    return QJsonDocument(scenario).toJson(QJsonDocument::Compact);
}

// The error pointer must not be null, as a failed timer update writes through it. The site is
// created first because the update needs its database.
bool FastKiosk::prepare(const Plan &plan, QString *error)
{
    m_plan = plan;
    // The closing "repeat" makes the one script serve every deposit of the plan.
    const QByteArray card = QByteArrayLiteral("tracks ") + KioskRig::CustomerTracks
        + QByteArrayLiteral("\npower-on none\nwait-for-file card-at-slot\ninsert\nwait-for eject\ntake\nrepeat\n");
    if (!m_rig->createSite(error, 1))
        return false;
    // The closing screen's check before the welcome screen, at its shortest.
    if (!m_rig->database().execute(QStringLiteral("UPDATE SYSTEM_TIMER SET TIMER_SEC = 1 WHERE TIMER_CODE = '200C'"),
                                   {}, QStringLiteral("FastKiosk"))) {
        *error = QStringLiteral("cannot shorten the site's timers");
        return false;
    }
    // Started from left to right; the first failure stops the chain, and the later devices are not
    // started.
    return m_rig->startHosts({}, {}, error)
        && m_rig->startScanner(scannerJson(plan), error) && m_rig->startCardReader(card, error)
        && m_rig->startPrinter(QByteArrayLiteral(R"({ "paper": "ok", "ticketTakenAfterPolls": 2, "quietMs": 50 })"),
                               error);
}

// Forgets the previous run's screens and reads the output from its beginning again. The clock
// starts before the launch, so the times include the process's own start-up.
bool FastKiosk::startKiosk(QString *error)
{
    m_showings.clear();
    m_timesShown.clear();
    m_outputRead = 0;
    m_sinceStart.start();
    return m_rig->startKiosk(customerJson(m_plan), error, 0);
}

void FastKiosk::poll()
{
    static const QByteArray shown("customer: sees screen ");
    const QByteArray output = m_rig->kioskOutputFrom(m_outputRead);
    // Only whole lines are taken. With "abc\nde" this is 4, and "de" is read again at the next
    // poll, once its line is complete. Without a newline lastIndexOf gives -1, so this is 0.
    const qsizetype complete = output.lastIndexOf('\n') + 1;
    if (complete == 0)
        return;
    m_outputRead += complete;
    // Taken once for the whole read: screens that arrived between two polls get the same time,
    // though their order is kept.
    const qint64 now = m_sinceStart.elapsed();
    for (const QByteArray &line : output.left(complete).split('\n')) {
        if (!line.startsWith(shown))
            continue;
        const QString label = QString::fromUtf8(line.mid(shown.size()).split(' ').first()).trimmed();
        m_showings.append({ label, now });
        ++m_timesShown[label];
    }
}

std::atomic<bool> FastKiosk::interrupted { false };

// waitUntil also ends early when the kiosk stops or a signal comes, so its result alone does not
// prove the condition. The condition is therefore asked once more at the end and must bear being
// called repeatedly. A kiosk that has ended still counts as success if the condition holds.
bool FastKiosk::waitFor(const std::function<bool()> &condition, int limitMs)
{
    return m_rig->waitUntil(
               [&] {
                   poll();
                   return condition() || !m_rig->kioskRunning() || interrupted;
               },
               limitMs)
        && !interrupted && condition();
}

// A label not yet seen gives 0.
int FastKiosk::timesShown(const QString &label) const
{
    return m_timesShown.value(label);
}

// Counts from 1. With K01 at 100, A13 at 200 and K01 at 900, the second K01 gives 900.
qint64 FastKiosk::shownAtMs(const QString &label, int count) const
{
    int seen = 0;
    for (const Showing &showing : m_showings)
        if (showing.label == label && ++seen == count)
            return showing.atMs;
    return -1;
}

// Asks the database and not the screens, so it does not depend on poll().
int FastKiosk::closedDeposits()
{
    return m_rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE END_TM IS NOT NULL")).toInt();
}

FastKiosk::Memory FastKiosk::kioskMemory() const
{
    // From smaps_rollup, which the kernel counts page by page when it is
    // read. VmRSS in /proc/PID/status is a counter the kernel keeps per
    // processor and only adds up now and then: it can read the same for
    // hundreds of deposits while the memory moves.
    const QHash<QByteArray, qint64> rollup = readProcKb(QStringLiteral("/proc/%1/smaps_rollup").arg(m_rig->kioskPid()));
    // A key that is missing reads as -1. If the file cannot be read, every field is negative,
    // privateKb being -2 because it adds two values.
    Memory memory;
    memory.rssKb = rollup.value("Rss", -1);
    memory.pssKb = rollup.value("Pss", -1);
    memory.anonymousKb = rollup.value("Anonymous", -1);
    memory.privateKb = rollup.value("Private_Clean", -1) + rollup.value("Private_Dirty", -1);
    return memory;
}

qint64 FastKiosk::kioskProcessorMs() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_rig->kioskPid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name in parentheses may hold spaces: the fields are
    // counted from its closing parenthesis, after which utime and stime are
    // the 12th and 13th.
    const QByteArray line = stat.readAll();
    // The +2 steps over the parenthesis and the space after it, so field 0 is the process state,
    // and utime and stime are at 11 and 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // Multiplied before dividing, to keep the fraction of a second: 250 ticks at 100 a second are
    // 2500 ms.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// Does not poll first: a screen shown since the last poll is missing from the list but can still
// be in the output's tail. A log that cannot be opened is left out.
QString FastKiosk::diagnosis()
{
    QStringList screens;
    for (const Showing &showing : m_showings)
        screens << QStringLiteral("%1@%2").arg(showing.label).arg(showing.atMs);
    QString text = QStringLiteral("screens: ") + screens.join(QLatin1Char(' '));
    QFile log(m_rig->kioskLog());
    if (log.open(QIODevice::ReadOnly))
        text += QStringLiteral("\nkiosk log (tail):\n") + QString::fromUtf8(log.readAll().right(4000));
    text += QStringLiteral("\nkiosk output (tail):\n") + m_rig->kioskOutput().right(2000);
    return text;
}
