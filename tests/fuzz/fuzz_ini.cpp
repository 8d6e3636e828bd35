// INI files as the kiosk finds them on disk: the reader, the outline of
// sections and keys the start-up checks, and a write into the same file read
// back, with every other line kept byte for byte. The
// input is "section\nkey\nvalue\n" followed by the file's content.

#include "ini_component/CodePage.h"
#include "ini_component/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A name or value that the INI format can hold as it is: one line, no
// surrounding blanks, nothing the reader takes for a comment, a section, a
// separator or quotes.
bool plainText(const QString &text, bool name)
{
    if (text.isEmpty() || text != text.trimmed() || text.size() > IniFile::MaxValueLength)
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || (c.isSpace() && c != QLatin1Char(' ')))
            return false;
    }
    const QChar first = text.front();
    if (first == QLatin1Char('"') || first == QLatin1Char('\'') || first == QLatin1Char(';')
        || first == QLatin1Char('['))
        return false;
    if (name && (text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(']'))))
        return false;
    return true;
}

// The file's lines with their line ends; a last line without one gets CR LF,
// as a write that adds a line after it gives it.
QList<QByteArray> rawLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(start, next - start);
        if (!line.endsWith('\n'))
            line += "\r\n";
        lines << line;
        start = next;
    }
    return lines;
}

// How many lines of the old content the new one no longer holds as they were.
int linesChanged(const QByteArray &before, const QByteArray &after)
{
    QList<QByteArray> remaining = rawLines(after);
    int changed = 0;
    for (const QByteArray &line : rawLines(before)) {
        if (!remaining.removeOne(line))
            ++changed;
    }
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString fileName = dir.path() + QStringLiteral("/fuzz.ini");

    const QByteArray input = FuzzSupport::bytesOf(data, size);
    QList<QByteArray> parts = input.split('\n');
    while (parts.size() < 4)
        parts << QByteArray();
    const QString section = CodePage::toUnicode(parts.at(0));
    const QString key = CodePage::toUnicode(parts.at(1));
    const QString value = CodePage::toUnicode(parts.at(2));
    const QByteArray content = input.mid(parts.at(0).size() + parts.at(1).size() + parts.at(2).size() + 3);

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(content);
    file.close();

    IniFile ini;
    ini.ReadINI(section, key, fileName);
    const int written = ini.WriteINI(section, key, value, fileName);
    const QString readBack = ini.ReadINI(section, key, fileName);
    if (plainText(section, true) && plainText(key, true) && plainText(value, false)
        && (written != 1 || readBack != value)) {
        std::fprintf(stderr, "INI round trip failed: wrote %d, read back '%s' for '%s'\n", written,
                     qPrintable(readBack), qPrintable(value));
        std::abort();
    }
    // The start-up's check of the file's sections and keys finds the key
    // just written.
    if (written == 1 && plainText(section, true) && plainText(key, true)
        && !IniFile::Outline(fileName).value(section.toCaseFolded()).contains(key.toCaseFolded())) {
        std::fprintf(stderr, "INI outline lacks the key just written: [%s] %s\n", qPrintable(section), qPrintable(key));
        std::abort();
    }
    QFile after(fileName);
    const QByteArray afterBytes = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray();
    const int changed = linesChanged(content, afterBytes);
    if ((written == 1 && changed > 1) || (written != 1 && afterBytes != content)) {
        std::fprintf(stderr, "INI write changed %d other lines (wrote %d)\n", changed, written);
        std::abort();
    }
    return 0;
}
