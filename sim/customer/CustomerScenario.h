#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// What a scripted customer does on each screen. A scenario is a JSON object
// keyed by frame label; each label holds a list of answers, one for each
// time the screen shows that label, in order:
//
//   {
//     "A01B": [ { "command": "BeginTrans" } ],
//     "J01":  [ { "command": "SelLanguage", "args": "English" } ],
//     "J02":  [ { "set": { "AccFieldvar": "1234567890" }, "command": "Confirm", "args": "ENTERACC_STA" } ],
//     "K01":  [ null, { "set": { "DepAmtFieldvar": "12,345.50" }, "command": "Confirm", "args": "ENTERAMT_STA" } ]
//   }
//
// An answer first writes the variables of "set", then sends its command
// with its args ("" when left out). null is a showing the customer lets
// pass without touching the screen; when a label's answers are used up the
// customer does nothing more there.
//
// An answer may instead (or as well) "touch" a file: the customer's signal
// to the card reader simulator that the card goes into the slot now (its
// scenario step wait-for-file), e.g. "A01A": [ { "touch": "demo-run/card" } ].
// A relative path is taken from the kiosk's working folder (its site).
//
// An answer may also "fill" the file system that holds a file: it writes that
// file until the file system takes no more, as a disk that runs full at that
// moment of the visit, e.g. "A05": [ { "fill": "disk-filler" } ].
class CustomerScenario
{
public:
    struct Answer
    {
        QList<QPair<QString, QString>> set;
        QString command; // empty: no command
        QString args;
        QString touch; // empty: no file
        QString fill; // empty: the disk keeps its room
    };

    // false and a reason for text that is not a scenario.
    bool parse(const QByteArray &json, QString *error = nullptr);
    bool load(const QString &fileName, QString *error = nullptr);

    void add(const QString &label, const Answer &answer) { m_answers[label].append(answer); }
    // The answer for the next showing of the label; an empty answer when
    // there is none left.
    Answer next(const QString &label);
    bool isEmpty() const { return m_answers.isEmpty(); }

private:
    QHash<QString, QList<Answer>> m_answers;
    QHash<QString, int> m_used;
};
