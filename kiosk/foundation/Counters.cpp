/*
 * Hands out the kiosk's running numbers. Transaction numbers, cheque sequence numbers and the ATSN
 * have stored values in KEYSEQ; head ids follow from TRANS_HEAD. KioskStatus holds the sequence
 * range, the current sequence number and the ATSN for the run. A transaction number is read and
 * stored anew for each request, while sequence numbers come from a block that is stored as used
 * before its first number goes out. GetSeqNo needs the range that InitSeqNo sets, which
 * SetOfflineModeKey does with fixed limits.
 */
#include "kiosk/foundation/Counters.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"

namespace {

CounterState &runCounters()
{
    return KioskStatus::instance().counters;
}

// The business date the stored TRANS_NO belongs to, as YYYYMMDD, so a number
// taken by a transaction that never reached its head row is not given again.
const QString TransNoDateKey = QStringLiteral("TRANS_NO_DATE");

class CounterFailure : public std::exception
{
public:
    // m_what is built from m_text and so must be declared after it; it keeps alive the bytes that
    // what() points to.
    explicit CounterFailure(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) { }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

Database &counterDatabase()
{
    if (!gSettings.DBConn)
        throw CounterFailure(QStringLiteral("The database is not open"));
    return *gSettings.DBConn;
}

// A stored counter; nullopt for a missing row. A failed read throws.
std::optional<qint64> readKey(const QString &key)
{
    const Recordset rows = GetRst(counterDatabase(), QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = ?"), { key });
    // Kept apart from a missing row: taken for one, a failed read could restart the counter at a
    // low number.
    if (rows.isFailed())
        throw CounterFailure(QStringLiteral("Cannot read the counter ") + key);
    if (!rows.hasRows() || rows.field(0).isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 value = rows.field(0).toLongLong(&ok);
    if (!ok)
        throw CounterFailure(QStringLiteral("The counter ") + key + QStringLiteral(" is not a number"));
    return value;
}

void storeKey(const QString &key, qint64 value, const QString &procedure)
{
    // Creates the row when needed, as TRANS_NO_DATE is absent in a database from before the date
    // was kept.
    if (!counterDatabase().execute(QStringLiteral("INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES (?, ?) "
                                             "ON CONFLICT (SEQ_KEY) DO UPDATE SET NEXT_SEQ = excluded.NEXT_SEQ"),
                              { key, value }, procedure))
        throw CounterFailure(QStringLiteral("Cannot store the counter ") + key);
}

// Updates a row that comes with the database; a missing row changes nothing.
bool updateKey(const QString &key, qint64 value, const QString &procedure)
{
    if (!gSettings.DBConn) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QStringLiteral("The database is not open") }, procedure);
        return false;
    }
    return gSettings.DBConn->execute(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = ? WHERE SEQ_KEY = ?"), { value, key },
                                     procedure);
}

qint32 followingSeqNo(qint32 n)
{
    // In the range 10000 to 100000, 99990 is followed by 100000 and that by 10000.
    return n < runCounters().rangeMax ? n + 10 : runCounters().rangeMin;
}

} // namespace

std::optional<int> GetTransNo(const QString &bussDate, CounterStep step)
{
    // 0 means that no new number was asked for; a failure is nullopt.
    if (step != CounterStep::New)
        return 0;
    try {
        const QDate date = QDate::fromString(bussDate, Qt::ISODate);
        if (!date.isValid())
            throw CounterFailure(QStringLiteral("Invalid business date: ") + bussDate);
        const qint64 dateKey = date.toString(QStringLiteral("yyyyMMdd")).toLongLong();

        Database &db = counterDatabase();
        // The reads and both stores belong to one transaction, so that the number and its date
        // change together.
        Database::Transaction transaction(db);
        if (!transaction.isActive())
            throw CounterFailure(QStringLiteral("Cannot begin the counter update"));
        const Recordset used = GetRst(db,
                                      QStringLiteral("SELECT MAX(TRANS_NO) FROM TRANS_HEAD "
                                                     "WHERE MACH_ID = ? AND BUSS_DATE = ? AND TRANS_NO > 0"),
                                      { SP.strMachID, bussDate });
        if (used.isFailed())
            throw CounterFailure(QStringLiteral("Cannot read the transactions of ") + bussDate);
        // MAX over no rows is one row holding null, so a fresh date counts as 0 used.
        const qint64 highestUsed = used.field(0).isNull() ? 0 : used.field(0).toLongLong();
        const std::optional<qint64> stored = readKey(QStringLiteral("TRANS_NO"));
        const std::optional<qint64> storedDate = readKey(TransNoDateKey);

        // The stored number counts on within its business date (or, for a
        // database from before the date was kept, while the date has
        // transactions); never below a number the date has used.
        qint64 number = highestUsed + 1;
        // If the date has used 7 and 10 is stored for it, 10 is given and 11 stored; if the stored
        // 10 belongs to another date, 8 is given.
        const bool sameDate = storedDate ? *storedDate == dateKey : highestUsed > 0;
        if (sameDate && stored)
            number = qMax(number, *stored);
        if (number > 32767)
            throw CounterFailure(QStringLiteral("Transaction numbers of ") + bussDate + QStringLiteral(" are used up"));

        storeKey(QStringLiteral("TRANS_NO"), number + 1, QStringLiteral("GetTransNo"));
        storeKey(TransNoDateKey, dateKey, QStringLiteral("GetTransNo"));
        // The number goes out only after the commit; otherwise a lost update could give it again.
        if (!transaction.commit())
            throw CounterFailure(QStringLiteral("Cannot commit the counter update"));
        return int(number);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetTransNo"));
        return std::nullopt;
    }
}

bool SetTransNoSeq(int n)
{
    // n is the next number to give, not the last one given. The date row stays as it is, so
    // GetTransNo ignores n for a date other than the stored one.
    return updateKey(QStringLiteral("TRANS_NO"), n, QStringLiteral("SetTransNoSeq"));
}

std::optional<int> GetNextHeadId(const QString &machId, const QString &dt)
{
    if (!gSettings.DBConn)
        return std::nullopt;
    const Recordset rows = GetRst(*gSettings.DBConn,
                                  QStringLiteral("SELECT MAX(HEAD_ID) FROM TRANS_HEAD WHERE MACH_ID = ? AND DT = ?"),
                                  { machId, dt });
    if (rows.isFailed())
        return std::nullopt;
    // Reserves nothing: until a head row is inserted, another call returns the same id. The first
    // id is 1.
    return rows.hasRows() && !rows.field(0).isNull() ? rows.field(0).toInt() + 1 : 1;
}

QString MakeTransRef(const QString &machId, const QDate &date, int transNo)
{
    // Reports make one for each of a whole history's deposits: put
    // together by hand rather than through the date and number formatters.
    QString ref;
    ref.reserve(8 + machId.size() + 6);
    // 5 March 2024, machine "K01" and number 42 give "20240305K01000042". Years outside 0 to 9999
    // go to the formatter, and an invalid date adds nothing.
    if (date.isValid() && date.year() >= 0 && date.year() <= 9999) {
        ref += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        ref += QLatin1Char(char('0' + date.month() / 10));
        ref += QLatin1Char(char('0' + date.month() % 10));
        ref += QLatin1Char(char('0' + date.day() / 10));
        ref += QLatin1Char(char('0' + date.day() % 10));
    } else {
        ref += date.toString(QStringLiteral("yyyyMMdd"));
    }
    ref += machId.trimmed();
    ref += transNo >= 0 ? QString::number(transNo).rightJustified(6, QLatin1Char('0'))
                        : QStringLiteral("%1").arg(transNo, 6, 10, QLatin1Char('0'));
    return ref;
}

std::optional<qint32> GetSeqNo(QString *prefix, CounterStep step)
{
    if (runCounters().rangeMax <= runCounters().rangeMin || runCounters().nextSeq < runCounters().rangeMin
        || runCounters().nextSeq > runCounters().rangeMax) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QStringLiteral("No cheque sequence range is set") },
                      QStringLiteral("GetSeqNo"));
        return std::nullopt;
    }
    if (step == CounterStep::New) {
        const qint32 taken = runCounters().nextSeq;
        // Reserved before it is handed out: a restart then starts past it.
        if (runCounters().seqReservedLeft <= 0) {
            // Walks SeqNoBlock steps ahead to the first number after the block, following the wrap
            // at rangeMax. With a block of 3, say, and 10910 next, 10940 is stored, and 10910,
            // 10920 and 10930 go out on that one write. If the store fails, no number has been
            // taken.
            qint32 reservationEnd = taken;
            for (int i = 0; i < SeqNoBlock; ++i)
                reservationEnd = followingSeqNo(reservationEnd);
            if (!SaveSeqNo(reservationEnd))
                return std::nullopt;
            runCounters().seqReservedLeft = SeqNoBlock;
        }
        --runCounters().seqReservedLeft;
        runCounters().currSeq = taken;
        runCounters().nextSeq = followingSeqNo(taken);
    }
    if (prefix)
        *prefix = runCounters().seqPrefix;
    return runCounters().currSeq;
}

bool InitSeqNo(const QString &prefix, qint32 minimum, qint32 maximum, qint32 seed)
{
    // Set before the checks, so prefix and range change even when false comes back; nextSeq and
    // currSeq change only at the end.
    runCounters().seqPrefix = prefix;
    runCounters().rangeMin = minimum;
    runCounters().rangeMax = maximum;
    // Numbers advance by ten, so limits and seed must be multiples of ten for the count to land on
    // rangeMax exactly.
    if (seed % 10 != 0 || minimum % 10 != 0 || maximum % 10 != 0)
        return false;
    qint64 x = seed;
    try {
        const std::optional<qint64> stored = readKey(QStringLiteral("SEQ_NO"));
        if (stored && *stored > seed)
            x = *stored;
    } catch (const std::exception &) {
        return false;
    }
    if (x < minimum || x > maximum || minimum >= maximum)
        return false;
    // Starts 900 past the higher of stored number and seed, so 10010 gives 10910. At the top it
    // goes on from the bottom: in 10000 to 100000, 99500 becomes 100400 and then 10400.
    qint64 next = x + 900;
    if (next >= maximum)
        next = next - maximum + minimum;
    runCounters().nextSeq = qint32(next);
    runCounters().currSeq = qint32(next);
    // Makes the next New step store a fresh block.
    runCounters().seqReservedLeft = 0;
    return true;
}

bool SaveSeqNo(qint32 n)
{
    int changed = 0;
    if (!gSettings.DBConn
        || !gSettings.DBConn->execute(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = ? WHERE SEQ_KEY = 'SEQ_NO'"), { n },
                                      QStringLiteral("SaveSeqNo"), &changed))
        return false;
    // Without its row the number would not survive a restart.
    if (changed == 0) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), QStringLiteral("The counter SEQ_NO is missing") },
                      QStringLiteral("SaveSeqNo"));
        return false;
    }
    return true;
}

int GetATSN(CounterStep step)
{
    // Online, New counts up and goes from 999 back to 1; another step returns the current value.
    // Nothing is saved here.
    if (KioskStatus::instance().flags.HostOnline) {
        if (step == CounterStep::New && ++runCounters().atsn > 999)
            runCounters().atsn = 1;
        return runCounters().atsn;
    }
    // Offline each call counts down, whatever the step, and saves the value, but the caller gets
    // 0. Below -999 the count restarts: the 1 is lowered at once, so 0 is saved.
    if (runCounters().atsn < -999)
        runCounters().atsn = 1;
    --runCounters().atsn;
    SaveATSN(runCounters().atsn);
    return 0;
}

void SetATSN(int n)
{
    // Changes the running value only; SaveATSN writes the stored one.
    runCounters().atsn = n;
}

bool SaveATSN(int n)
{
    return updateKey(QStringLiteral("ATSN"), n, QStringLiteral("SaveATSN"));
}

void SetOfflineModeKey()
{
    try {
        // A missing row leaves the ATSN as it is; a failed read throws and skips InitSeqNo too.
        if (const std::optional<qint64> stored = readKey(QStringLiteral("ATSN")))
            runCounters().atsn = int(*stored);
        // With no stored number above 10010, the first sequence number is 10910.
        InitSeqNo(QStringLiteral("00"), 10000, 100000, 10010);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SetOfflineModeKey"));
    }
}
