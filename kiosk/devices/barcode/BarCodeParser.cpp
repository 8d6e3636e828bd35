/*
 * Cuts the reader's byte stream into codes. For each byte the caller runs dropIfQuiet first, then
 * feed, and collects a finished code with takeCode before the next one replaces it.
 */
#include "kiosk/devices/barcode/BarCodeParser.h"

BarCodeParser::Result BarCodeParser::feed(char byte)
{
    switch (byte) {
    case Lf:
        if (m_dropping) {
            m_dropping = false;
            return Pending;
        }
        // An LF with nothing before it still reports CodeReady, with an empty code.
        m_code = m_buffer;
        m_buffer.clear();
        return CodeReady;
    case Cr:
        return Pending;
    case Ack:
    case Nak:
    case Enq:
        // They end a code being read; an over-long run goes on being
        // dropped up to its LF.
        m_buffer.clear();
        m_code.clear();
        return Pending;
    default:
        break;
    }
    if (m_dropping)
        return Pending;
    // Byte 4097 without an LF starts the dropping.
    if (m_buffer.size() >= MaxCodeLength) {
        m_buffer.clear();
        m_dropping = true;
        return RunTooLong;
    }
    m_buffer.append(byte);
    return Pending;
}

qsizetype BarCodeParser::dropIfQuiet(qint64 nowMs)
{
    // After a byte at 1000, one at 1500 continues the code; one at 1501 drops it.
    const bool quiet = m_lastByteMs && nowMs - *m_lastByteMs > QuietMs;
    m_lastByteMs = nowMs;
    if (!quiet)
        return 0;
    const qsizetype dropped = m_buffer.size();
    m_buffer.clear();
    m_dropping = false;
    return dropped;
}

QByteArray BarCodeParser::takeCode()
{
    QByteArray code;
    code.swap(m_code);
    return code;
}

void BarCodeParser::clear()
{
    m_buffer.clear();
    m_code.clear();
    m_dropping = false;
    m_lastByteMs.reset();
}
