#pragma once

#include <QByteArray>

// The barcode reader's output, one byte at a time: a code is the characters
// before an LF; CR is ignored; ACK, NAK and ENQ, which the reader sends about
// its own state, throw away what came before them. A run that grows past
// MaxCodeLength without an LF is noise on the line: it is dropped whole, up to
// the LF that ends it, rather than kept without limit.
class BarCodeParser
{
public:
    static constexpr char Lf = '\x0A';
    static constexpr char Cr = '\x0D';
    static constexpr char Ack = '\x06';
    static constexpr char Nak = '\x15';
    static constexpr char Enq = '\x05';

    // Far longer than any code a handheld reader delivers.
    static constexpr qsizetype MaxCodeLength = 4096;

    enum Result {
        Pending, // nothing to report yet
        CodeReady, // an LF ended a code; takeCode() has it
        RunTooLong, // the run passed MaxCodeLength and is being dropped (once per run)
    };

    Result feed(char byte);

    // The code that the last CodeReady completed; empty afterwards.
    QByteArray takeCode();
    // The characters received since the last end of a code.
    QByteArray buffer() const { return m_buffer; }
    bool droppingRun() const { return m_dropping; }
    void clear();

private:
    QByteArray m_buffer;
    QByteArray m_code;
    bool m_dropping = false;
};
