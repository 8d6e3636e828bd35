/*
 * Checks, compares and sorts version texts of three numbers separated by dots. Parts are compared
 * as text with leading zeros removed, so their length is not limited by an integer type. Only
 * VersionNumber() makes a real number, and it has a narrow range.
 */
#include "kiosk/foundation/versions/VersionText.h"

#include "kiosk/foundation/frmLogger.h"

#include <QList>

#include <limits>

namespace {

bool isDigitRun(QStringView part)
{
    // Without this test the loop would accept an empty part, and "1..3" would pass as a version.
    if (part.isEmpty())
        return false;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The three parts of a version without their leading zeros, so that parts of
// any length compare by length first, then digit by digit; three "0" parts
// for an empty or invalid text.
QStringList versionPartsOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!IsValidVersion(trimmed)) {
        // Empty entries are normal in a version list, so only a text that is filled but invalid is
        // logged.
        if (!trimmed.isEmpty())
            frmLogger::instance().Warn(QStringLiteral("Invalid version: ") + text);
        return { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") };
    }
    QStringList parts = trimmed.split(QLatin1Char('.'));
    for (QString &part : parts) {
        // The last digit always stays: "007" becomes "7" and "000" becomes "0".
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
    }
    return parts;
}

int compareParts(const QString &a, const QString &b)
{
    // Holds only without leading zeros: the longer part is then the larger, so "10" comes after
    // "9".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool IsValidVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    for (const QString &part : parts) {
        if (!isDigitRun(part))
            return false;
    }
    return true;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = versionPartsOf(a);
    const QStringList right = versionPartsOf(b);
    for (int i = 0; i < 3; ++i) {
        const int order = compareParts(left.at(i), right.at(i));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

// The dots are dropped and the digits joined: "1.2.3" gives 123, and "3.27.68" gives 32768, one
// above the limit, so -1. Both "1.12.3" and "11.2.3" give 1123, so order versions with
// CompareVersions() instead.
int VersionNumber(const QString &text)
{
    if (!IsValidVersion(text))
        return -1;
    const QString digits = text.trimmed().remove(QLatin1Char('.'));
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number > qulonglong(std::numeric_limits<qint16>::max()))
        return -1;
    return int(number);
}

// Newest first. The first pass brings the oldest to the front, and each later pass inserts entry i
// into the sorted part before it: 1.0.0, 3.0.0, 2.0.0 becomes 3.0.0, 1.0.0, 2.0.0 and then 3.0.0,
// 2.0.0, 1.0.0. The inner loop must start at 0 and the comparison must keep its direction.
void SortVersions(QStringList &versions)
{
    for (qsizetype i = 0; i < versions.size(); ++i) {
        for (qsizetype j = 0; j < versions.size(); ++j) {
            if (CompareVersions(versions.at(i), versions.at(j)) > 0)
                versions.swapItemsAt(i, j);
        }
    }
}
