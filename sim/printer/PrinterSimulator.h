#pragma once

#include "sim/printer/PrinterScenario.h"
#include "sim/printer/ReceiptRenderer.h"
#include "sim/serial/PseudoTerminal.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

// A kiosk thermal printer with a presenter on the device end of a
// pseudo-terminal. It answers the real-time status requests from its scenario
// state, takes text, feeds, raster images and cuts, and writes each receipt
// as a PNG picture and a text file once the line has gone quiet after a cut.
// The receipts are drawn and written off the line's thread, one after the
// other, so that a long page never keeps a status request waiting: a real
// printer answers those at once whatever it is printing.
class PrinterSimulator : public QObject
{
    Q_OBJECT

public:
    explicit PrinterSimulator(PrinterScenario scenario, QString outputFolder, QObject *parent = nullptr);
    // Waits for the receipts still being written.
    ~PrinterSimulator() override;

    bool open();
    QString slavePath() const { return m_pty.slavePath(); }
    QString errorString() const { return m_pty.errorString(); }
    bool createLink(const QString &linkPath) { return m_pty.createLink(linkPath); }
    // Takes the line away, as a printer unplugged: the kiosk's end hangs up.
    void close() { m_pty.close(); }

    // Bytes from the kiosk; the pseudo-terminal feeds them in.
    void receive(const QByteArray &bytes);
    // Starts writing out the receipt collected so far; returns the base path
    // it gets, or "" when there is none. receiptWritten() tells when its
    // files are in place.
    QString finishReceipt();

    const PrinterScenario::State &state() const { return m_state; }
    void setState(const PrinterScenario::State &state) { m_state = state; }
    bool ticketInPresenter() const { return m_ticketInPresenter; }
    int cuts() const { return m_cuts; }
    // The receipts whose files are in place.
    int receiptsWritten() const { return m_receiptsWritten; }
    // Every byte received, for tests.
    QByteArray received() const { return m_received; }
    // The status replies sent so far.
    int statusAnswers() const { return m_statusAnswers; }

signals:
    void receiptWritten(const QString &pngPath);

private:
    // Handles the command at the front of the buffer; false when it is not
    // complete yet.
    bool handleCommand();
    bool handleEsc();
    bool handleGs();
    void answerStatus(int request);
    void endLine();
    void cut();
    void present(int mode);
    void reply(quint8 byte);
    void addText(quint8 byte);
    static bool isUserDefinedCode(quint8 byte);
    void receiptSaved(const QString &basePath, bool saved);

    PrinterScenario m_scenario;
    PrinterScenario::State m_state;
    QString m_outputFolder;
    PseudoTerminal m_pty;
    ReceiptRenderer m_receipt;
    QTimer m_quietTimer;
    // One thread, so that the receipts are written in their order.
    QThreadPool m_writer;

    QByteArray m_buffer;
    QByteArray m_received;
    QString m_line;
    bool m_userChars = false;
    bool m_printData = false;
    bool m_ticketInPresenter = false;
    int m_pollsUntilTaken = -1;
    int m_cuts = 0;
    int m_receiptsStarted = 0;
    int m_receiptsWritten = 0;
    int m_statusAnswers = 0;
};
