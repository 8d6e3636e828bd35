/*
 * Checks typed screen numbers from front to back and gives one field per entry, so the result is
 * as long as the input. The local flag gap carries the state: once it is set, later entries become
 * "00" without being looked at. The notFound and notEntered flags gathered on the way choose the
 * sentence message() returns.
 */
#include "kiosk/maintenance/AdSequenceWalk.h"

#include "kiosk/foundation/TextFunctions.h"

AdSequenceWalk WalkAdSequence(
    const QStringList &typed, const std::function<QString(const QString &)> &findFile)
{
    AdSequenceWalk walk;
    bool gap = false;
    for (const QString &text : typed) {
        AdSequenceWalk::Field field;
        QString number = text.trimmed();
        if (gap) {
            field.screenNo = QStringLiteral("00");
            walk.fields.append(field);
            continue;
        }
        // With a file for 07, the input "7", "", "12" gives "07", then "00" in red, then "00" not
        // in red: the entry that breaks the sequence is marked, the ones after it are not.
        if (number.isEmpty()) {
            field.red = true;
            number = QStringLiteral("00");
            gap = true;
            walk.notEntered = true;
        } else if (number.size() == 1) {
            // Padding comes before the comparison below, so a typed "0" ends the sequence just as
            // "00" does.
            number.prepend(QLatin1Char('0'));
        }
        if (number != QLatin1String("00")) {
            // Only a screen number names a file: anything else typed or
            // pasted is never looked up as a file name.
            const QString file
                = IsAsciiDigits(number) && number.size() == 2 ? findFile(number) : QString();
            if (file.isEmpty()) {
                walk.notFound = true;
                number = QStringLiteral("00");
                field.red = true;
                gap = true;
            } else {
                field.file = file;
            }
        } else {
            // A typed "00" is a regular end: no red and neither flag, so message() still reports
            // success.
            gap = true;
        }
        field.screenNo = number;
        walk.fields.append(field);
    }
    return walk;
}

QString AdSequenceWalk::message() const
{
    const QString some = QStringLiteral("there is one or more fields not updated ");
    if (notFound && notEntered)
        return QStringLiteral("As shown with text in red color, ") + some
            + QStringLiteral("due to either file not found or field not entered.");
    if (notFound)
        return QStringLiteral("As shown with text in red color, ") + some
            + QStringLiteral("due to file not found.");
    if (notEntered)
        return QStringLiteral("As shown with text in blank, ") + some
            + QStringLiteral("due to field not entered.");
    return QStringLiteral("All fields have been updated successfully.");
}
