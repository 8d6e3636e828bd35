#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;
class QTimer;

// The main window's log view: the last 2000 or so characters of the log.
// Its text follows each line at once; the box on the screen catches up at
// most a few times a second, dropping its oldest lines and appending the new
// ones rather than laying out its whole text again, so that a busy deposit's
// many lines cost the kiosk next to nothing.
class LogView : public QObject
{
    Q_OBJECT

public:
    // The view keeps about this many characters; the log file keeps all.
    static constexpr int KeptChars = 2000;
    static constexpr int RefreshMs = 250;

    explicit LogView(QPlainTextEdit *box, QObject *parent = nullptr);

    // While the text is longer than KeptChars, its first line (through the
    // first CR LF; without one, its first character) is dropped; then the
    // line and CR LF are added.
    void append(const QString &line);
    void clear();
    // The view's text, lines ended by CR LF.
    const QString &text() const { return m_text; }
    // Brings the box up to the text now.
    void refresh();

private:
    QPlainTextEdit *m_box;
    QTimer *m_refresh;
    QString m_text;
    // What the box lacks: characters to drop from its start and text to add
    // at its end, each line end as one "\n".
    qsizetype m_pendingDrop = 0;
    QString m_pendingAppend;
    // The length of the box's text with its last line end.
    qsizetype m_boxChars = 0;
};
