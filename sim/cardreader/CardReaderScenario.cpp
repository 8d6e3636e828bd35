/*
 * Turns scenario text into a list of steps without running them. Loading a file hands its text to
 * parse(), which drops comments and blank lines and gives every other line to parseLine() with a
 * fresh step. That function picks the kind by the first word, checks the arguments and words the
 * complaint, to which parse() adds the line number. The first bad line ends the work, with the
 * steps before it left in the list.
 */
#include "sim/cardreader/CardReaderScenario.h"

#include <QFile>
#include <QRegularExpression>

namespace {
using Step = CardReaderScenarioStep;

bool parseCommand(const QString &word, CardReaderSim::Command *command)
{
    *command = CardReaderSim::commandNamed(word);
    // Unknown counts as no match. It has been stored in the step by then, so the caller has to
    // reject the step on false.
    return *command != CardReaderSim::Command::Unknown;
}

// The word is compared exactly, case included, and the fault is left as it was when nothing
// matches. A jam is not in the list because it has a verb of its own.
bool parseFault(const QString &word, CardReaderSim::Fault *fault)
{
    static const QList<QPair<QString, CardReaderSim::Fault>> kinds = {
        { QStringLiteral("no-ack"), CardReaderSim::Fault::NoAck },
        { QStringLiteral("nak"), CardReaderSim::Fault::Nak },
        { QStringLiteral("ack-no-reply"), CardReaderSim::Fault::AckNoReply },
        { QStringLiteral("stall"), CardReaderSim::Fault::StallReply },
        { QStringLiteral("bad-crc"), CardReaderSim::Fault::BadCrc },
        { QStringLiteral("negative"), CardReaderSim::Fault::Negative },
    };
    for (const auto &kind : kinds)
        if (kind.first == word) {
            *fault = kind.second;
            return true;
        }
    return false;
}

bool parseNumber(const QString &word, int *value)
{
    bool ok = false;
    *value = word.toInt(&ok);
    return ok;
}

// One line into a step; the message says what is wrong with it.
bool parseLine(const QString &line, Step *step, QString *why)
{
    // Only the first space ends the verb. The rest keeps its inner spaces for the track texts,
    // while args splits at any run of white space: "wait-for  read   500" gives "read" and "500".
    const int space = line.indexOf(QLatin1Char(' '));
    const QString verb = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    const QStringList args = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

    if (verb == QLatin1String("tracks")) {
        // Empty pieces are kept, so a card with only its second track is written "~;12=34~", which
        // still gives three texts. A track cannot contain "~" itself.
        const QStringList pieces = rest.split(QLatin1Char('~'));
        if (pieces.size() != 3) {
            *why = QStringLiteral("tracks needs three texts separated by ~");
            return false;
        }
        step->kind = Step::Tracks;
        step->tracks = { pieces[0].toLatin1(), pieces[1].toLatin1(), pieces[2].toLatin1() };
        return true;
    }
    if (verb == QLatin1String("power-on")) {
        step->kind = Step::PowerOn;
        // A bare "power-on" means that no card is in the reader.
        const QString where = args.value(0, QStringLiteral("none"));
        if (where == QLatin1String("none"))
            step->position = CardReaderSim::NoCard;
        else if (where == QLatin1String("gate"))
            step->position = CardReaderSim::AtGate;
        else if (where == QLatin1String("inside"))
            step->position = CardReaderSim::Inside;
        else {
            *why = QStringLiteral("power-on takes none, gate or inside");
            return false;
        }
        return true;
    }
    // These steps are complete with the verb alone; the other fields of the step keep their
    // defaults.
    static const QList<QPair<QString, Step::Kind>> plain = {
        { QStringLiteral("insert"), Step::Insert }, { QStringLiteral("insert-at-gate"), Step::InsertAtGate },
        { QStringLiteral("take"), Step::Take },     { QStringLiteral("leave"), Step::Leave },
        { QStringLiteral("clear-faults"), Step::ClearFaults }, { QStringLiteral("repeat"), Step::Repeat },
        { QStringLiteral("quit"), Step::Quit },
    };
    for (const auto &entry : plain)
        if (verb == entry.first) {
            step->kind = entry.second;
            return true;
        }
    if (verb == QLatin1String("wait")) {
        step->kind = Step::Wait;
        // The count is tested first, so args[0] exists when it is read. A pause of 0 is accepted,
        // a negative one refused.
        if (args.size() != 1 || !parseNumber(args[0], &step->ms) || step->ms < 0) {
            *why = QStringLiteral("wait takes a number of milliseconds");
            return false;
        }
        return true;
    }
    if (verb == QLatin1String("wait-for-file")) {
        step->kind = Step::WaitForFile;
        // A path with a space in it splits into two words and is refused.
        if (args.size() != 1) {
            *why = QStringLiteral("wait-for-file takes one path");
            return false;
        }
        step->path = args[0];
        return true;
    }
    if (verb == QLatin1String("wait-for")) {
        step->kind = Step::WaitFor;
        // The tests run from left to right: the command is read only when there is a word, the
        // limit only when there is a second. "wait-for read 500" sets ms to 500, and "wait-for
        // read -1" is refused.
        if (args.isEmpty() || !parseCommand(args[0], &step->command)
            || (args.size() > 1 && (!parseNumber(args[1], &step->ms) || step->ms < 0))) {
            *why = QStringLiteral("wait-for takes a command and an optional limit in milliseconds");
            return false;
        }
        return true;
    }
    if (verb == QLatin1String("fault") || verb == QLatin1String("jam")) {
        // Both verbs give the same kind of step. A jam is a fault whose kind is fixed and whose
        // command must be named, while "fault nak" alone keeps the default command Any.
        step->kind = Step::AddFault;
        // Index of the next unread word: it stays 0 for a jam, whose kind is the verb itself, and
        // becomes 1 once the kind of a fault is read.
        int next = 0;
        if (verb == QLatin1String("jam")) {
            step->fault = CardReaderSim::Fault::Jam;
            if (args.isEmpty()) {
                *why = QStringLiteral("jam needs a command");
                return false;
            }
        } else if (args.isEmpty() || !parseFault(args[next++], &step->fault)) {
            *why = QStringLiteral("unknown fault kind");
            return false;
        }
        if (next < args.size() && !parseNumber(args[next], &step->times)) {
            if (!parseCommand(args[next], &step->command)) {
                *why = QStringLiteral("unknown command ") + args[next];
                return false;
            }
            ++next;
        }
        if (next < args.size() && !parseNumber(args[next++], &step->times)) {
            *why = QStringLiteral("times must be a number");
            return false;
        }
        // In "fault nak read 2 3" the kind, the command and the count use three words, so next is
        // 3 of 4 and the line is refused.
        if (next < args.size()) {
            *why = QStringLiteral("too many words");
            return false;
        }
        return true;
    }
    *why = QStringLiteral("unknown step ") + verb;
    return false;
}
} // namespace

bool CardReaderScenario::parse(const QString &text, QList<CardReaderScenarioStep> *steps, QString *error)
{
    steps->clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The cut is made wherever "#" stands, so neither a track text nor a path can contain one.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        Step step;
        // Counted from 1 with blank and comment lines included, so the number matches the line in
        // the file.
        step.line = i + 1;
        // The message is collected here because parseLine() writes it without a test, while the
        // caller's error may be null.
        QString why;
        if (!parseLine(line, &step, &why)) {
            if (error)
                *error = QStringLiteral("line ") + QString::number(i + 1) + QStringLiteral(": ") + why;
            return false;
        }
        steps->append(step);
    }
    return true;
}

bool CardReaderScenario::load(const QString &fileName, QList<CardReaderScenarioStep> *steps, QString *error)
{
    QFile file(fileName);
    // When the file cannot be opened the caller's list stays as it was; it is cleared only once
    // parsing starts.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), steps, error);
}
