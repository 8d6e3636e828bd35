#pragma once

#include <QByteArray>

#include <optional>

// The barcode reader's output, one byte at a time: a code is the characters
// before an LF; CR is ignored; ACK, NAK and ENQ, which the reader sends about
// its own state, throw away what came before them. A run that grows past
// MaxCodeLength without an LF is noise on the line: it is dropped whole, up to
// the LF that ends it, rather than kept without limit. The reader sends a
// code's characters back to back: characters left without an LF when the
// line falls quiet are a partial code that no LF will complete, and are
// dropped before the next byte (dropIfQuiet).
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
    // A pause in the line longer than this ends what was sent before it: at
    // 9600 baud a code's characters are about a millisecond apart.
    static constexpr qint64 QuietMs = 500;

    enum Result {
        Pending, // nothing to report yet
        CodeReady, // an LF ended a code; takeCode() has it
        RunTooLong, // the run passed MaxCodeLength and is being dropped (once per run)
    };

    // Called as each byte arrives (nowMs: the time it arrived), before it is
    // fed: when the line was quiet for more than QuietMs since the last
    // byte, drops the partial code (and ends an over-long run, which was
    // reported when it began). The number of characters dropped; 0: none.
    qsizetype dropIfQuiet(qint64 nowMs);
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
    // When the last byte arrived; none yet.
    std::optional<qint64> m_lastByteMs;
};
