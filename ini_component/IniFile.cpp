#include "ini_component/IniFile.h"

#include "ini_component/CodePage.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace {

struct Line
{
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // section or key name, trimmed
    QString value; // trimmed value of a key line
};

Line parseLine(const QString &raw)
{
    const QString text = raw.trimmed();
    Line line;
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals > 0) {
        line.kind = Line::Key;
        line.name = text.left(equals).trimmed();
        line.value = text.mid(equals + 1).trimmed();
        // A value wholly inside matching quotes is read without them.
        if (line.value.size() >= 2) {
            const QChar first = line.value.front();
            if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && line.value.back() == first)
                line.value = line.value.mid(1, line.value.size() - 2);
        }
    }
    return line;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines as they stand, each with its own line end ("\r\n", "\n" or,
// for a last line without one, nothing), so that a write gives back every
// line it does not change byte for byte.
bool readRawLines(const QString &fileName, QList<QByteArray> *lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    lines->clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines->append(bytes.mid(start, next - start));
        start = next;
    }
    return true;
}

// The text of a raw line, without its line end, in the file's code page.
QString lineText(const QByteArray &raw)
{
    QByteArray bytes = raw;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return CodePage::toUnicode(bytes);
}

QByteArray lineEndOf(const QByteArray &raw)
{
    if (raw.endsWith("\r\n"))
        return QByteArrayLiteral("\r\n");
    if (raw.endsWith('\n'))
        return QByteArrayLiteral("\n");
    return QByteArray();
}

} // namespace

QString IniFile::ReadINI(const QString &Section, const QString &KeyName, const QString &filename)
{
    QList<QByteArray> lines;
    if (!readRawLines(filename, &lines))
        return QString();
    bool inSection = false;
    for (const QByteArray &raw : std::as_const(lines)) {
        const Line line = parseLine(lineText(raw));
        if (line.kind == Line::Section)
            inSection = sameName(line.name, Section);
        else if (inSection && line.kind == Line::Key && sameName(line.name, KeyName))
            return line.value.left(MaxValueLength);
    }
    return QString();
}

QHash<QString, QSet<QString>> IniFile::Outline(const QString &fileName)
{
    QHash<QString, QSet<QString>> outline;
    QList<QByteArray> lines;
    if (!readRawLines(fileName, &lines))
        return outline;
    QSet<QString> *keys = nullptr;
    for (const QByteArray &raw : std::as_const(lines)) {
        const Line line = parseLine(lineText(raw));
        if (line.kind == Line::Section)
            keys = &outline[line.name.toCaseFolded()];
        else if (keys && line.kind == Line::Key)
            keys->insert(line.name.toCaseFolded());
    }
    return outline;
}

int IniFile::WriteINI(const QString &sSection, const QString &sKeyName, const QString &sNewString,
                      const QString &sFileName)
{
    return change(Change::SetValue, sSection, sKeyName, sNewString, sFileName);
}

int IniFile::RemoveSection(const QString &sSection, const QString &sFileName)
{
    return change(Change::RemoveSection, sSection, QString(), QString(), sFileName);
}

int IniFile::RemoveKey(const QString &sSection, const QString &sKeyName, const QString &sFileName)
{
    return change(Change::RemoveKey, sSection, sKeyName, QString(), sFileName);
}

int IniFile::change(Change what, const QString &section, const QString &key, const QString &value,
                    const QString &fileName)
{
    if (section.trimmed().isEmpty() || (what != Change::RemoveSection && key.trimmed().isEmpty()))
        return 0;
    // A text the file's code page cannot hold is not written at all, rather
    // than written as something else.
    QByteArray sectionLine;
    QByteArray keyLine;
    if (!CodePage::fromUnicode(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), &sectionLine)
        || !CodePage::fromUnicode(key.trimmed() + QLatin1Char('=') + value, &keyLine))
        return 0;

    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return 0;

    QList<QByteArray> lines;
    const bool existed = readRawLines(fileName, &lines);
    if (!existed && what != Change::SetValue)
        return 1; // nothing to remove

    qsizetype sectionStart = -1; // index of the section line
    qsizetype sectionEnd = -1; // one past the last key line of the section
    qsizetype keyAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = parseLine(lineText(lines.at(i)));
        if (line.kind == Line::Section) {
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionStart < 0 && sameName(line.name, section)) {
                sectionStart = i;
            }
        } else if (sectionStart >= 0 && sectionEnd < 0 && line.kind == Line::Key && keyAt < 0
                   && sameName(line.name, key)) {
            keyAt = i;
        }
    }
    if (sectionStart >= 0 && sectionEnd < 0)
        sectionEnd = lines.size();

    const QByteArray newLineEnd = QByteArrayLiteral("\r\n");
    // A line inserted after a last line that has no line end gives it one.
    const auto insertLines = [&](qsizetype at, const QList<QByteArray> &added) {
        if (at > 0 && lineEndOf(lines.at(at - 1)).isEmpty())
            lines[at - 1] += newLineEnd;
        for (qsizetype i = 0; i < added.size(); ++i)
            lines.insert(at + i, added.at(i) + newLineEnd);
    };

    switch (what) {
    case Change::SetValue:
        if (keyAt >= 0) {
            lines[keyAt] = keyLine + lineEndOf(lines.at(keyAt));
        } else if (sectionStart >= 0) {
            // After the last non-blank line of the section, so blank
            // separators between sections stay where they are.
            qsizetype insertAt = sectionEnd;
            while (insertAt > sectionStart + 1 && lineText(lines.at(insertAt - 1)).trimmed().isEmpty())
                --insertAt;
            insertLines(insertAt, { keyLine });
        } else {
            insertLines(lines.size(), { sectionLine, keyLine });
        }
        break;
    case Change::RemoveKey:
        if (keyAt < 0)
            return 1;
        lines.removeAt(keyAt);
        break;
    case Change::RemoveSection:
        if (sectionStart < 0)
            return 1;
        lines.remove(sectionStart, sectionEnd - sectionStart);
        break;
    }

    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    for (const QByteArray &line : std::as_const(lines))
        out.write(line);
    return out.commit() ? 1 : 0;
}
