#include "kiosk/controller/LogView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace {

const QString LogLineEnd = QStringLiteral("\r\n");

// The box shows a line end as one character. A cut of the text never falls
// inside a CR LF, so the pieces convert one by one.
QString boxText(QString text)
{
    return text.replace(LogLineEnd, QStringLiteral("\n"));
}

} // namespace

LogView::LogView(QPlainTextEdit *box, QObject *parent) : QObject(parent), m_box(box), m_refresh(new QTimer(this))
{
    // Edits the box keeps no history of: the log only grows at its end.
    m_box->setUndoRedoEnabled(false);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(RefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &LogView::refresh);
}

void LogView::append(const QString &line)
{
    // Lines of several lines (error entries) add more line ends than one
    // drop takes away: the text is cut back until it fits again, so that it
    // stays bounded.
    while (m_text.size() > KeptChars) {
        const qsizetype lineEnd = m_text.indexOf(LogLineEnd);
        const qsizetype dropped = lineEnd >= 0 ? lineEnd + LogLineEnd.size() : 1;
        m_pendingDrop += boxText(m_text.left(dropped)).size();
        m_text.remove(0, dropped);
    }
    const QString added = line + LogLineEnd;
    m_text += added;
    m_pendingAppend += boxText(added);
    if (!m_refresh->isActive())
        m_refresh->start();
}

void LogView::clear()
{
    m_refresh->stop();
    m_text.clear();
    m_pendingDrop = 0;
    m_pendingAppend.clear();
    m_boxChars = 0;
    m_box->clear();
}

void LogView::refresh()
{
    m_refresh->stop();
    if (m_pendingDrop == 0 && m_pendingAppend.isEmpty())
        return;
    // The box holds the text without its last line end.
    if (m_pendingDrop >= m_boxChars) {
        const QString all = boxText(m_text);
        m_box->setPlainText(all.chopped(all.isEmpty() ? 0 : 1));
        m_boxChars = all.size();
    } else {
        QTextCursor cursor(m_box->document());
        cursor.beginEditBlock();
        if (m_pendingDrop > 0) {
            cursor.setPosition(0);
            cursor.setPosition(int(m_pendingDrop), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (!m_pendingAppend.isEmpty()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QLatin1Char('\n') + m_pendingAppend.chopped(1));
        }
        cursor.endEditBlock();
        m_boxChars += m_pendingAppend.size() - m_pendingDrop;
    }
    m_pendingDrop = 0;
    m_pendingAppend.clear();
    m_box->verticalScrollBar()->setValue(m_box->verticalScrollBar()->maximum());
}
