#include "ini_component/IniFile.h"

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

bool readLines(const QString &fileName, QStringList *lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    *lines = text.split(QLatin1Char('\n'));
    for (QString &line : *lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

} // namespace

QString IniFile::ReadINI(const QString &Section, const QString &KeyName, const QString &filename)
{
    QStringList lines;
    if (!readLines(filename, &lines))
        return QString();
    bool inSection = false;
    for (const QString &raw : std::as_const(lines)) {
        const Line line = parseLine(raw);
        if (line.kind == Line::Section)
            inSection = sameName(line.name, Section);
        else if (inSection && line.kind == Line::Key && sameName(line.name, KeyName))
            return line.value.left(MaxValueLength);
    }
    return QString();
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

    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return 0;

    QStringList lines;
    const bool existed = readLines(fileName, &lines);
    if (!existed && what != Change::SetValue)
        return 1; // nothing to remove

    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    qsizetype sectionStart = -1; // index of the section line
    qsizetype sectionEnd = -1; // one past the last key line of the section
    qsizetype keyLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = parseLine(lines.at(i));
        if (line.kind == Line::Section) {
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionStart < 0 && sameName(line.name, section)) {
                sectionStart = i;
            }
        } else if (sectionStart >= 0 && sectionEnd < 0 && line.kind == Line::Key && keyLine < 0
                   && sameName(line.name, key)) {
            keyLine = i;
        }
    }
    if (sectionStart >= 0 && sectionEnd < 0)
        sectionEnd = lines.size();

    switch (what) {
    case Change::SetValue:
        if (keyLine >= 0) {
            lines[keyLine] = newLine;
        } else if (sectionStart >= 0) {
            // After the last non-blank line of the section, so blank
            // separators between sections stay where they are.
            qsizetype insertAt = sectionEnd;
            while (insertAt > sectionStart + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, newLine);
        } else {
            lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << newLine;
        }
        break;
    case Change::RemoveKey:
        if (keyLine < 0)
            return 1;
        lines.removeAt(keyLine);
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
    for (const QString &line : std::as_const(lines))
        out.write(line.toUtf8() + "\r\n");
    return out.commit() ? 1 : 0;
}
