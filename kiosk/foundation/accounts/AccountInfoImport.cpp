#include "kiosk/foundation/accounts/AccountInfoImport.h"

#include "kiosk/foundation/BankCodePage.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/KillPoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

const QString ImportProcedure = QStringLiteral("forVellChequeMark");

// Lines staged per write before the event loop gets a turn.
constexpr int LinesPerBatch = 2000;

enum class FileKind { Unknown, AccountsFull, AccountsChanges, CardsFull, CardsChanges };

FileKind kindOf(const QString &prefix)
{
    if (prefix == QLatin1String("ACF"))
        return FileKind::AccountsFull;
    if (prefix == QLatin1String("ACD"))
        return FileKind::AccountsChanges;
    if (prefix == QLatin1String("CCF"))
        return FileKind::CardsFull;
    if (prefix == QLatin1String("CCD"))
        return FileKind::CardsChanges;
    return FileKind::Unknown;
}

bool isCardKind(FileKind kind)
{
    return kind == FileKind::CardsFull || kind == FileKind::CardsChanges;
}

// A field by its 1-based position, trailing blanks kept.
QString cut(const QString &line, int position, int length)
{
    return line.mid(position - 1, length);
}

constexpr int AccountRecordLength = 96;
constexpr int CardRecordLength = 94;
// A card record begins with its card number.
constexpr int CardNumberLength = 16;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Letters, and digits where they may be, left-justified with blanks.
bool isCode(const QString &field, bool digitsToo)
{
    for (const QChar c : field) {
        if (!isAsciiLetter(c) && c != QLatin1Char(' ') && !(digitsToo && c.isDigit() && c.unicode() < 0x80))
            return false;
    }
    return true;
}

// A date of the last change: eight digits, or left blank.
bool isUpdateDate(const QString &field)
{
    return IsAsciiDigits(field) || field.trimmed().isEmpty();
}

// Why a record does not have its kind's layout; empty when it does. A full
// file replaces the whole table, so a file that is not the bank's records
// (random text, a file cut off mid-record) must not get that far.
QString recordFault(const QString &line, bool card)
{
    const int length = card ? CardRecordLength : AccountRecordLength;
    if (line.size() != length)
        return QStringLiteral("the record has %1 characters instead of %2").arg(line.size()).arg(length);
    if (card) {
        if (!IsAsciiDigits(cut(line, 1, CardNumberLength)))
            return QStringLiteral("the card number is not 16 digits");
        if (!isUpdateDate(cut(line, 87, 8)))
            return QStringLiteral("the date of the last change is not 8 digits");
        return QString();
    }
    if (!IsAsciiDigits(cut(line, 1, 12)))
        return QStringLiteral("the account number is not 12 digits");
    if (!isCode(cut(line, 83, 2), false))
        return QStringLiteral("the country is not a country code");
    if (!isCode(cut(line, 85, 3), true))
        return QStringLiteral("the account officer code is not letters and digits");
    if (!isUpdateDate(cut(line, 88, 8)))
        return QStringLiteral("the date of the last change is not 8 digits");
    if (!isCode(cut(line, 96, 1), false))
        return QStringLiteral("the transaction flag is not a letter");
    return QString();
}

// The record's six columns; a card record has no country, officer or flag,
// and its number is kept only as its keyed hash.
QVariantList recordValues(const QString &line, bool card)
{
    if (card) {
        return { CardKeys::lookupKey(cut(line, 1, CardNumberLength)),
            cut(line, CardNumberLength + 1, 70), QVariant(), QVariant(), cut(line, 87, 8),
            QVariant() };
    }
    return { cut(line, 1, 12), cut(line, 13, 70), cut(line, 83, 2), cut(line, 85, 3),
        cut(line, 88, 8), cut(line, 96, 1) };
}

class ImportFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "import step failed"; }
};

void runImportStep(Database &db, const QString &sql, const QVariantList &params = {})
{
    if (!db.execute(sql, params, ImportProcedure))
        throw ImportFailure();
}

// The staged lines of the current file, in file order. It lives in the
// connection's temporary store, never in the database file.
const QString StageTable = QStringLiteral("temp.ACCNUMBER_IMPORT");

// The last staged line of each number: applying only these gives what applying
// every line in order would give.
const QString LatestStaged
    = QStringLiteral("SELECT * FROM temp.ACCNUMBER_IMPORT WHERE LINE_NO IN "
                     "(SELECT MAX(LINE_NO) FROM temp.ACCNUMBER_IMPORT GROUP BY ACCNUMBER)");

void applyStaged(Database &db, FileKind kind)
{
    const QString insertAccounts = QStringLiteral(
        "INSERT INTO ACCNUMBER (ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, TRANXFLAG) "
        "SELECT ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, TRANXFLAG FROM (%1) s %2 "
        "ORDER BY LINE_NO");
    const QString insertCards
        = QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) "
                         "SELECT ACCNUMBER, NAME, LASTUPDATE FROM (%1) s %2 ORDER BY LINE_NO");
    const QString onlyNew = QStringLiteral(
        "WHERE NOT EXISTS (SELECT 1 FROM main.ACCNUMBER a WHERE a.ACCNUMBER = s.ACCNUMBER)");
    const QString allStaged = QStringLiteral("SELECT * FROM ") + StageTable;

    // Card rows are the ones without a country; account rows always carry one,
    // if only an empty one.
    switch (kind) {
    case FileKind::AccountsFull:
        runImportStep(db, QStringLiteral("DELETE FROM ACCNUMBER WHERE COUNTRY IS NOT NULL"));
        runImportStep(db, insertAccounts.arg(allStaged, QString()));
        break;
    case FileKind::CardsFull:
        runImportStep(db, QStringLiteral("DELETE FROM ACCNUMBER WHERE COUNTRY IS NULL"));
        runImportStep(db, insertCards.arg(allStaged, QString()));
        break;
    case FileKind::AccountsChanges:
        runImportStep(db,
            QStringLiteral(
                "UPDATE ACCNUMBER SET NAME = s.NAME, COUNTRY = s.COUNTRY, "
                "ACCOFFICERCODE = s.ACCOFFICERCODE, LASTUPDATE = s.LASTUPDATE, "
                "TRANXFLAG = s.TRANXFLAG FROM (%1) s WHERE ACCNUMBER.ACCNUMBER = s.ACCNUMBER")
                .arg(LatestStaged));
        runImportStep(db, insertAccounts.arg(LatestStaged, onlyNew));
        break;
    case FileKind::CardsChanges:
        runImportStep(db,
            QStringLiteral("UPDATE ACCNUMBER SET NAME = s.NAME, LASTUPDATE = s.LASTUPDATE "
                           "FROM (%1) s WHERE ACCNUMBER.ACCNUMBER = s.ACCNUMBER")
                .arg(LatestStaged));
        runImportStep(db, insertCards.arg(LatestStaged, onlyNew));
        break;
    case FileKind::Unknown:
        throw ImportFailure();
    }
}

// The end-of-file byte some systems still write after a text file's last line.
constexpr char EndOfFileByte = '\x1a';

// What may follow the last record: empty lines and the end-of-file byte.
bool isTrailer(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (c != '\r' && c != '\n' && c != EndOfFileByte)
            return false;
    }
    return true;
}

// Reads the file into the stage, a batch of lines per write, letting the event
// loop run between batches; *lines is the number of records staged. False
// when a line cannot be read.
bool stageFile(Database &db, QFile &file, bool card, qint64 *lines)
{
    const QString insert = QStringLiteral("INSERT INTO ") + StageTable
        + QStringLiteral(
            " (LINE_NO, ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, TRANXFLAG) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    qint64 lineNo = 0;
    qint64 records = 0;
    BankTextDecoder decoder;
    bool ended = false;
    while (!ended && !file.atEnd()) {
        QCoreApplication::processEvents();
        Database::Transaction batch(db);
        if (!batch.isActive()) {
            logErrorEntry(
                { 0, QStringLiteral("SQLite"), QStringLiteral("Cannot begin a transaction") },
                ImportProcedure);
            return false;
        }
        for (int i = 0; i < LinesPerBatch && !ended && !file.atEnd(); ++i) {
            QByteArray bytes = file.readLine();
            ++lineNo;
            // Empty lines and the end-of-file byte after the last record end
            // the records; anywhere else they are a fault of their line.
            const qsizetype endOfFile = bytes.indexOf(EndOfFileByte);
            if (endOfFile >= 0 || isTrailer(bytes)) {
                const QByteArray record = endOfFile < 0 ? QByteArray() : bytes.left(endOfFile);
                if (isTrailer(bytes.mid(record.size())) && isTrailer(file.peek(file.size()))) {
                    ended = true;
                    if (record.isEmpty())
                        break;
                    bytes = record;
                }
            }
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            // The bank writes its files in its 8-bit code page; the names
            // are stored as the characters they are.
            QString line;
            QString fault;
            if (decoder.decode(bytes, &line, &fault))
                fault = recordFault(line, card);
            if (!fault.isEmpty()) {
                // Nothing of the record itself: it may hold a card number.
                logErrorEntry({ 0, QStringLiteral("ZarnKiosk"),
                                  QStringLiteral("Line %1 of %2 is not a record of its kind: %3")
                                      .arg(lineNo)
                                      .arg(file.fileName(), fault) },
                    ImportProcedure);
                return false;
            }
            QVariantList params = recordValues(line, card);
            params.prepend(lineNo);
            if (!db.execute(insert, params, ImportProcedure))
                return false;
            ++records;
        }
        if (!batch.commit())
            return false;
    }
    *lines = records;
    return true;
}

bool importing = false;

// A line of a card file as it is filed. A card record's number stands in its
// first columns, where a holder's name that begins with digits follows it
// without a gap: it is masked there, and the name stays as it is. A line
// that is no card record has no such columns, so every run of digits that
// may hold a card number is masked.
QByteArray maskedCardFileLine(const QByteArray &line)
{
    const QString number = QString::fromLatin1(line.left(CardNumberLength));
    if (number.size() == CardNumberLength && IsAsciiDigits(number))
        return MaskCardNumber(number).toLatin1() + line.mid(CardNumberLength);
    return maskLongDigitRuns(line);
}

} // namespace

bool forVellChequeMark(const QString &path)
{
    frmLogger &log = frmLogger::instance();
    const QString fileName = path.mid(
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const QString prefix = fileName.left(3);
    const FileKind kind = kindOf(prefix);

    QFile file(path);
    if (!file.exists()) {
        log.Error(path + QStringLiteral(" - File not found!!!"));
        return false;
    }
    if (kind == FileKind::Unknown) {
        log.Error(prefix + QStringLiteral(" - Unknown file type"));
        return false;
    }
    if (importing) {
        log.Error(path + QStringLiteral(" - another account information file is being imported"));
        return false;
    }
    importing = true;
    struct Done
    {
        ~Done() { importing = false; }
    } done;

    Database *db = gSettings.DBConn.get();
    try {
        if (!db)
            throw ZarnError(3704, QStringLiteral("ZarnKiosk"),
                QStringLiteral("The database connection is not open"));
        if (!file.open(QIODevice::ReadOnly))
            throw ZarnError(75, QStringLiteral("ZarnKiosk"),
                QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + file.errorString());

        runImportStep(*db,
            QStringLiteral(
                "CREATE TEMP TABLE IF NOT EXISTS ACCNUMBER_IMPORT (LINE_NO INTEGER PRIMARY KEY, "
                "ACCNUMBER TEXT, NAME TEXT, COUNTRY TEXT, ACCOFFICERCODE TEXT, LASTUPDATE TEXT, "
                "TRANXFLAG TEXT)"));
        runImportStep(*db, QStringLiteral("DELETE FROM ") + StageTable);

        qint64 lines = 0;
        bool ok = stageFile(*db, file, isCardKind(kind), &lines);
        file.close();
        if (ok && lines > 0) {
            Database::Transaction transaction(*db);
            if (!transaction.isActive())
                throw ZarnError(
                    0, QStringLiteral("SQLite"), QStringLiteral("Cannot begin a transaction"));
            applyStaged(*db, kind);
            ok = transaction.commit();
            if (!ok) {
                db->executeScript(QStringLiteral("ROLLBACK"));
                logErrorEntry({ 0, QStringLiteral("SQLite"),
                                  QStringLiteral("The import could not be committed") },
                    ImportProcedure);
            }
        }
        db->execute(QStringLiteral("DELETE FROM ") + StageTable, {}, ImportProcedure);
        if (!ok)
            return false;
        log.Info(QStringLiteral("Update DD or CC Account Information File SUCCESSFULLY!!!"));
        return true;
    } catch (const ImportFailure &) {
        // The failing statement has written its error entry; the table is as it was.
    } catch (const std::exception &e) {
        logException(e, ImportProcedure);
    }
    if (db)
        db->execute(QStringLiteral("DELETE FROM ") + StageTable, {}, ImportProcedure);
    return false;
}

bool fileAwayAccountInfo(const QString &path, const QString &target, QString *error)
{
    const QFileInfo source(path);
    const QString filed = target + source.fileName();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!isCardKind(kindOf(source.fileName().left(3)))) {
        if (QFileInfo::exists(filed) && !QFile::remove(filed)) {
            *error = QStringLiteral("Permission denied: ") + filed;
            return false;
        }
        if (!QFile::rename(path, filed)) {
            *error = QStringLiteral("File not moved: ") + path;
            return false;
        }
        QFile::setPermissions(filed, ownerOnly);
        return true;
    }
    // The masked copy is made beside its place and takes it in one step, so
    // that the place never holds a half-made copy.
    const QString fresh = filed + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile in(path);
    QFile out(fresh);
    bool copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        && out.setPermissions(ownerOnly);
    while (copied && !in.atEnd()) {
        const QByteArray line = maskedCardFileLine(in.readLine());
        copied = in.error() == QFileDevice::NoError && out.write(line) == line.size();
        KillPoint("card-file-line-masked");
    }
    copied = copied && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    KillPoint("card-file-masked-beside");
    // rename(2) replaces a copy filed before; QFile::rename does not.
    const QByteArray from = QFile::encodeName(fresh);
    if (!copied || std::rename(from.constData(), QFile::encodeName(filed).constData()) != 0) {
        QFile::remove(fresh);
        *error = QStringLiteral("File not moved: ") + path;
        return false;
    }
    SyncToDisk({ filed });
    KillPoint("card-file-filed");
    if (!QFile::remove(path)) {
        *error = QStringLiteral("File not moved: ") + path;
        return false;
    }
    return true;
}
