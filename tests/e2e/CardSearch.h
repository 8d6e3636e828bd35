#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The positions (0-based) of a card's digits that a line shows. A run of
// digits and "*" shows the digits it holds at an alignment against the card
// where each of its digits is the card's and at least 4 are; a run of digits
// shows every piece of 4 or more of it that is a piece of the card, wherever
// it stands (so "00" in front of a shifted card number hides nothing).
// explained, when given, marks the line's characters that stand for something
// else: a match made of marked characters alone shows nothing.
QSet<int> shownDigits(const QString &line, const QString &card, const QList<bool> &explained = {});

// What a site keeps of a card number may show its first 6 and last 4 digits,
// all files and lines taken together, and nothing in between.
//
// A site also holds numbers that owe nothing to the card: the ports and
// process ids of a run, the clock's readings, keys and ids drawn at random.
// Any of them may share four digits with the card by chance, so the search
// is told each of them by its source and leaves out a piece of the card that
// lies wholly inside one where it stands; a piece that reaches beyond it, or a
// number that is only like one of them, is searched as any other.
class CardSearch
{
public:
    explicit CardSearch(const QString &card);

    // A value drawn at random (a port, a process id, a key, a keyed hash),
    // where it stands whole, between characters that are neither digits nor
    // "*".
    void leaveOut(const QString &value);
    // The clock's readings from one instant to another, in each compact form
    // the programs write a time or a date in, wherever they stand in a run of
    // digits, since the programs glue them to other numbers ("0001"
    // "2612172207" in a host message). The dates of the next few days count
    // too, as a business date may be one of them.
    void leaveOutClock(const QDateTime &from, const QDateTime &to);

    void text(const QString &where, const QString &content);
    void bytes(const QString &where, const QByteArray &content);

    bool isMiddle(int position) const { return position >= 6 && position < m_card.size() - 4; }
    // Every digit of the card that some line showed.
    const QSet<int> &shown() const { return m_shown; }
    // "file: line" of every line that shows a middle digit.
    const QStringList &revealing() const { return m_revealing; }
    // The files holding the whole number as it is.
    const QStringList &wholeNumber() const { return m_wholeNumber; }

private:
    // The characters of the line that belong to a drawn value or a reading of
    // the clock.
    QList<bool> explained(const QString &line) const;

    QString m_card;
    QStringList m_drawn;
    QRegularExpression m_drawnPattern;
    QSet<QString> m_clockReadings;
    QList<int> m_clockLengths;
    QSet<int> m_shown;
    QStringList m_revealing;
    QStringList m_wholeNumber;
};
