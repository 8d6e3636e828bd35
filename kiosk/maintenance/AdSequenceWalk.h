#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The check of the advertisement sequence a supervisor typed: the sequence
// keeps the numbers from the first up to the first empty field, the first
// "00" or the first number without a file; every later one becomes "00".
struct AdSequenceWalk
{
    struct Field
    {
        QString screenNo; // two digits, "00" for an empty slot
        QString file; // the advertisement file's name, "" for "00"
        bool red = false; // refused: not entered, or no file found
    };

    QVector<Field> fields;
    bool notFound = false;
    bool notEntered = false;

    // The result line the window shows.
    QString message() const;
};

// findFile gives the file name of a two-digit screen number, "" when none.
AdSequenceWalk WalkAdSequence(
    const QStringList &typed, const std::function<QString(const QString &)> &findFile);
