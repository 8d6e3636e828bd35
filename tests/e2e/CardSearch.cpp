/*
 * Gathers what texts and raw bytes give away of one card number. Each line of a text first has the
 * characters marked that left-out values or clock readings account for; its runs of digits and
 * asterisks are then compared with the card, and the positions found add up over the calls. Raw
 * bytes are checked for the whole number alone, with nothing excused. Values and clock span must
 * be left out before the texts they should excuse are searched.
 */
#include "CardSearch.h"

namespace {

bool isRunCharacter(QChar c)
{
    // Asterisks belong to the run, so 492187******0987 is compared as one piece.
    return c.isDigit() || c == QLatin1Char('*');
}

// The compact forms in which the programs write a time or a date: names,
// batch numbers, host messages, time stamps.
const char *const TimeForms[] = { "yyyyMMddHHmmss", "ddMMyyHHmmss", "yyMMddHHmm", "ddMMyyHHmm", "HHmmss" };
const char *const DateForms[] = { "yyyyMMdd", "ddMMyyyy", "yyMMdd", "ddMMyy" };
// A business date can be the next working day after a weekend or a holiday.
constexpr int BusinessDaysAhead = 4;

} // namespace

QSet<int> shownDigits(const QString &line, const QString &card, const QList<bool> &explained)
{
    const auto isExplained = [&](qsizetype from, qsizetype length) {
        if (explained.isEmpty())
            return false;
        for (qsizetype k = from; k < from + length; ++k)
            if (!explained.at(k))
                return false;
        return true;
    };
    QSet<int> shown;
    const qsizetype n = card.size();
    qsizetype i = 0;
    while (i < line.size()) {
        if (!isRunCharacter(line.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && isRunCharacter(line.at(end)))
            ++end;
        const qsizetype runStart = i;
        const QString run = line.mid(i, end - i);
        i = end;
        // Slides the run along the card, overhanging at either end: 6 characters against 16 digits
        // start at -5 to 15. Overhang and asterisks fit anything, so 492187******0987 at offset 0
        // gives positions 0-5 and 12-15.
        for (qsizetype offset = -run.size() + 1; offset < n; ++offset) {
            QList<int> matched;
            bool mismatch = false;
            bool unexplained = explained.isEmpty();
            for (qsizetype k = 0; k < run.size() && !mismatch; ++k) {
                const qsizetype at = offset + k;
                if (at < 0 || at >= n || run.at(k) == QLatin1Char('*'))
                    continue;
                if (run.at(k) == card.at(at)) {
                    matched << int(at);
                    unexplained = unexplained || !isExplained(runStart + k, 1);
                } else {
                    mismatch = true;
                }
            }
            // Fewer than four agreeing digits are taken as chance. One unexplained digit is enough
            // to count them all.
            if (!mismatch && matched.size() >= 4 && unexplained)
                shown.unite(QSet<int>(matched.begin(), matched.end()));
        }
        // Finds pieces inside longer runs, whose other digits spoil the alignment above: 00218700
        // holds 2187, positions 2 to 5 of a card starting 492187.
        for (qsizetype from = 0; from + 4 <= run.size(); ++from) {
            for (qsizetype length = 4; from + length <= run.size(); ++length) {
                const QString digits = run.mid(from, length);
                const qsizetype at = digits.contains(QLatin1Char('*')) ? -1 : card.indexOf(digits);
                if (at < 0)
                    break;
                // Goes on to longer pieces, since the next digit may be unexplained.
                if (isExplained(runStart + from, length))
                    continue;
                for (qsizetype k = 0; k < length; ++k)
                    shown.insert(int(at + k));
            }
        }
    }
    return shown;
}

CardSearch::CardSearch(const QString &card)
    : m_card(card)
{
}

void CardSearch::leaveOut(const QString &value)
{
    if (value.isEmpty() || m_drawn.contains(value))
        return;
    m_drawn << value;
    QStringList alternatives;
    for (const QString &drawn : std::as_const(m_drawn))
        alternatives << QRegularExpression::escape(drawn);
    // A drawn value counts only when no digit or asterisk touches it, so leaving out 4921 does not
    // excuse 49218.
    m_drawnPattern.setPattern(QStringLiteral("(?<![0-9*])(?:%1)(?![0-9*])").arg(alternatives.join(QLatin1Char('|'))));
}

void CardSearch::leaveOutClock(const QDateTime &from, const QDateTime &to)
{
    for (QDateTime instant = from; instant <= to; instant = instant.addSecs(1))
        for (const char *form : TimeForms)
            m_clockReadings.insert(instant.toString(QString::fromLatin1(form)));
    for (QDate day = from.date(); day <= to.date().addDays(BusinessDaysAhead); day = day.addDays(1))
        for (const char *form : DateForms)
            m_clockReadings.insert(day.toString(QString::fromLatin1(form)));
    m_clockLengths.clear();
    for (const QString &reading : std::as_const(m_clockReadings))
        if (!m_clockLengths.contains(int(reading.size())))
            m_clockLengths << int(reading.size());
}

QList<bool> CardSearch::explained(const QString &line) const
{
    QList<bool> marks(line.size(), false);
    if (!m_drawn.isEmpty()) {
        for (const QRegularExpressionMatch &match : m_drawnPattern.globalMatch(line))
            for (qsizetype k = match.capturedStart(); k < match.capturedEnd(); ++k)
                marks[k] = true;
    }
    qsizetype i = 0;
    while (i < line.size()) {
        if (!line.at(i).isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && line.at(end).isDigit())
            ++end;
        // Unlike drawn values, a reading may sit anywhere in a longer number: with 031225 known,
        // the first six digits of 03122501 are marked.
        for (qsizetype at = i; at < end; ++at)
            for (const int length : m_clockLengths)
                if (at + length <= end && m_clockReadings.contains(line.mid(at, length)))
                    for (qsizetype k = at; k < at + length; ++k)
                        marks[k] = true;
        i = end;
    }
    return marks;
}

void CardSearch::text(const QString &where, const QString &content)
{
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        const QSet<int> digits = shownDigits(line, m_card, explained(line));
        m_shown.unite(digits);
        for (const int position : digits) {
            if (isMiddle(position)) {
                // One middle digit reports the line, once, cut to 300 characters.
                m_revealing << where + QStringLiteral(": ") + line.trimmed().left(300);
                break;
            }
        }
    }
}

void CardSearch::bytes(const QString &where, const QByteArray &content)
{
    // Needs the digits as adjacent single bytes, so compressed content has to be unpacked by the
    // caller.
    if (content.contains(m_card.toLatin1()))
        m_wholeNumber << where;
}
