/*
 * Fills two rings of print entries at once and empties them slowly from a timer. PutInQ gives an
 * item the same slot number in both rings, so one read slot serves either language. On each tick
 * the status comes first, then the presenter, and only when neither ends the tick is the entry at
 * the read slot sent. A sent entry is unloaded, while a refused one stays for the next tick until
 * a limit aborts the printout. Ticks start with a successful init, and entries leave only while
 * the print release is set.
 */
#include "kiosk/devices/printing/SerialReceiptPrinter.h"

#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/printing/PrinterText.h"
#include "kiosk/devices/printing/SerialPrinterEngine.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/WaitUntil.h"

#include <QFile>

using PrinterText::hex;
using PrinterText::number;

SerialReceiptPrinter::SerialReceiptPrinter(QString formName, Commands commands, std::unique_ptr<PrinterEngine> engine,
                                           QObject *parent)
    : ReceiptPrinter(parent), m_formName(std::move(formName)), m_commands(std::move(commands)),
      m_engine(std::move(engine))
{
    if (!m_engine)
        m_engine = std::make_unique<SerialPrinterEngine>();
    connect(&m_tmrPrinter, &QTimer::timeout, this, &SerialReceiptPrinter::tmrPrinter_Timer);
    // Gives the rings their slots; they start with none, and PutInQ needs at least one to write
    // to.
    FlushQ();
    LoadSet(StartUpSection);
}

SerialReceiptPrinter::~SerialReceiptPrinter() = default;

// A null release returns to the printer's own, so m_release can be used everywhere without a test.
// A release passed in is not owned here and must stay alive while it is set.
void SerialReceiptPrinter::setPrintRelease(PrintRelease *release)
{
    m_release = release ? release : &m_ownRelease;
}

// Queued entries stay in the rings until the next FlushQ. The answer is false in every case and
// says nothing about success.
bool SerialReceiptPrinter::DeviceClose()
{
    m_tmrPrinter.stop();
    m_release->setBlnStartPrint(false);
    m_engine->StopEngine();
    m_working = false;
    return false;
}

bool SerialReceiptPrinter::init(bool ToTestPrint)
{
    try {
        // Starts as if a ticket were still in the presenter: one left there is waited for or
        // ejected before anything prints. With an empty presenter, the first tick that gets this
        // far only ends the wait and emits TicketTaken.
        m_presenterState = 2;
        m_presenterTicks = 0;
        m_working = false;
        m_failed = false;
        m_receiptClosed = true;
        // A first answer of 0 thus counts as unchanged, and any other goes through
        // checkStatusChange.
        m_lastStatus = 0;
        m_nearEndReported = false;
        m_settings.Eject = 0;

        FlushQ();
        LoadSet(StartUpSection);

        frmLogger::instance().Info(QStringLiteral("Printer on COM") + number(m_settings.PortIndex + 1)
                                   + QLatin1Char('@') + number(m_settings.BaudRate));
        const int rc = m_engine->StartEngine(m_settings.PortIndex + 1, m_settings.BaudRate);
        // Any answer but 0 is a failure: the printer stays not working and init does not start the
        // timer.
        if (rc != 0) {
            frmLogger::instance().Warn(QStringLiteral("Printer init error:") + number(rc));
            return false;
        }

        m_working = true;
        m_tmrPrinter.setInterval(100);
        m_tmrPrinter.start();

        // Only queued here; like any entry it waits for the print release.
        queueBoth(StartUpCommand, PrintQueueEntry::NoCut, PrintQueueEntry::Always, PrintQueueEntry::NoField);

        if (ToTestPrint) {
            m_release->setBlnStartPrint(true);
            m_printEngChn = 1;
            queueTestTicket();
        }
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("init"));
        return false;
    }
}

// Also brings rings that have grown back to 256 slots. The receipt is cleared with them, so a head
// must be queued after the flush, never before. Language, page number and print release are left
// alone, and callers set those they need.
void SerialReceiptPrinter::FlushQ()
{
    m_englishQueue = QList<PrintQueueEntry>(QueueSlots);
    m_chineseQueue = QList<PrintQueueEntry>(QueueSlots);
    m_printOnce = false;
    // The count tells an empty ring from a full one, since the read and write slots are equal in
    // both.
    m_queueCount = 0;
    m_writeSlot = 0;
    m_chineseWriteSlot = 0;
    m_readSlot = 0;
    m_receiptEndSlot = 0;
    // Not-responding answers and refusals count per printout.
    m_noResponseCount = 0;
    m_refusalCount = 0;
    m_receipt = Receipt {};
}

bool SerialReceiptPrinter::waitForDelivery(int limitMs)
{
    const PrintRelease &release = *m_release;
    // m_failed is tested again after the wait because abortPrinting clears the release too, and a
    // cleared release alone would pass for a delivery.
    return waitUntil([&] { return m_failed || !release.blnStartPrint(); }, limitMs) && !m_failed;
}

// The English entry chooses the slot and is the one counted; the Chinese entry follows into the
// slot remembered from it. An item for both rings must therefore be put into English first. Errors
// are logged and do not reach the caller.
void SerialReceiptPrinter::PutInQ(int queue, const QByteArray &data, int length, int cutMark, int kind, int fieldCode)
{
    try {
        // Both are tested, because a picture passes length 0 while its data holds a path. 255
        // bytes are accepted; 256 are logged and not queued.
        if (length > 255 || data.size() > 255)
            throw ZarnError(9, m_formName,
                            QStringLiteral("Print entry longer than 255 bytes"));
        PrintQueueEntry entry;
        entry.Length = quint8(length);
        entry.Data = data;
        entry.CutMark = cutMark;
        entry.Kind = kind;
        entry.FieldCode = fieldCode;
        if (queue == English) {
            if (m_queueCount >= m_englishQueue.size())
                growQueues();
            entry.Slot = m_writeSlot;
            m_englishQueue[m_writeSlot] = entry;
            ++m_queueCount;
            // Remembered before the write slot moves on, or the Chinese text would land one slot
            // late.
            m_chineseWriteSlot = m_writeSlot;
            ++m_writeSlot;
            if (m_writeSlot > m_englishQueue.size() - 1)
                m_writeSlot = 0;
        } else if (queue == Chinese) {
            entry.Slot = m_chineseWriteSlot;
            // PrintLog can make the English ring longer than this one, so the slot number may lie
            // past the end.
            if (m_chineseWriteSlot < m_chineseQueue.size())
                m_chineseQueue[m_chineseWriteSlot] = entry;
        }
    } catch (const ZarnError &e) {
        logErrorEntry(e.info(), QStringLiteral("PutInQ"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PutInQ"));
    }
}

// A receipt is queued whole before it is printed, and a long one (about 50
// cheque images) fills the ring: rather than overwrite its oldest entries
// (the head, account and total), the ring grows. The new empty slots open at
// the write slot, so the slots before it keep their numbers and those from it
// on (the unsent entries, with the read and end slots) move up together.
void SerialReceiptPrinter::growQueues()
{
    // The ring doubles. With 256 slots full and both slots at 10, slots 0 to 9 stay, 10 to 265
    // become empty, and the read slot moves to 266. Writing goes on at 10 and reaches the oldest
    // entry only when all 512 slots are taken.
    const qsizetype added = m_englishQueue.size();
    // Equal lengths first: otherwise the insertion below could lie outside the Chinese ring, and
    // the slot numbers of the two would drift apart.
    if (m_chineseQueue.size() < m_englishQueue.size())
        m_chineseQueue.resize(m_englishQueue.size());
    m_englishQueue.insert(m_writeSlot, added, PrintQueueEntry {});
    m_chineseQueue.insert(m_writeSlot, added, PrintQueueEntry {});
    // Equality counts, since in a full ring both slots are the same; without the move, reading
    // would go on at the new empty slots.
    if (m_readSlot >= m_writeSlot)
        m_readSlot += int(added);
    if (m_receiptEndSlot >= m_writeSlot)
        m_receiptEndSlot += int(added);
}

void SerialReceiptPrinter::queueBoth(const QByteArray &english, const QByteArray &chinese, int cutMark, int kind,
                               int fieldCode)
{
    PutInQ(English, english, int(english.size()), cutMark, kind, fieldCode);
    PutInQ(Chinese, chinese, int(chinese.size()), cutMark, kind, fieldCode);
}

void SerialReceiptPrinter::queueBoth(const QByteArray &data, int cutMark, int kind, int fieldCode)
{
    queueBoth(data, data, cutMark, kind, fieldCode);
}

// The Chinese ring gets nothing for this slot, so the text prints only while m_printEngChn is 1.
void SerialReceiptPrinter::queueEnglish(const QByteArray &data, int cutMark)
{
    PutInQ(English, data, int(data.size()), cutMark, PrintQueueEntry::Always, PrintQueueEntry::NoField);
}

// The data is the path in file-name encoding, with length 0; sendEntry decodes it again. The
// picture itself is not read here, so the file must remain until its tick.
void SerialReceiptPrinter::queueImageBoth(const QString &english, const QString &chinese, int cutMark, int kind,
                                          int fieldCode)
{
    PutInQ(English, QFile::encodeName(english), 0, cutMark, kind, fieldCode);
    PutInQ(Chinese, QFile::encodeName(chinese), 0, cutMark, kind, fieldCode);
}

void SerialReceiptPrinter::queueEnglishImage(const QString &file)
{
    PutInQ(English, QFile::encodeName(file), 0, PrintQueueEntry::NoCut, PrintQueueEntry::Always,
           PrintQueueEntry::NoField);
}

// Language 1 reads the English ring, any other value the Chinese one. A read slot outside that
// ring gives an entry without data, which sendEntry treats as handled.
PrintQueueEntry SerialReceiptPrinter::GetFirstInQ() const
{
    const QList<PrintQueueEntry> &queue = m_printEngChn == 1 ? m_englishQueue : m_chineseQueue;
    if (m_readSlot < 0 || m_readSlot >= queue.size())
        return {};
    return queue.at(m_readSlot);
}

// Takes off the entry at the read slot, the oldest one. Its bytes remain until the slot is written
// again; only the count and the slot move.
void SerialReceiptPrinter::UnloadLastInQ()
{
    try {
        --m_queueCount;
        ++m_readSlot;
        if (m_readSlot > m_englishQueue.size() - 1)
            m_readSlot = 0;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("UnloadLastInQ"));
    }
}

void SerialReceiptPrinter::stopTick()
{
    m_tmrPrinter.stop();
}

void SerialReceiptPrinter::tmrPrinter_Timer()
{
    try {
        runTick();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("tmrPrinter_Timer"));
    }
}

void SerialReceiptPrinter::runTick()
{
    const qint32 status = m_engine->GetLastStatus();
    // Only a change is examined, so a lasting near-end status costs one tick and printing then
    // goes on.
    if (status != m_lastStatus && checkStatusChange(status))
        return;
    // While a ticket is awaited nothing is sent, which keeps the next page out of an occupied
    // presenter.
    if (runPresenter())
        return;
    if (!m_release->blnStartPrint() || m_queueCount <= 0)
        return;
    sendEntry();
}

bool SerialReceiptPrinter::checkStatusChange(qint32 status)
{
    frmLogger &log = frmLogger::instance();
    m_lastStatus = status;
    log.Info(QStringLiteral("printer status: ") + hex(status));
    // Every change reports 0 first and the troubles below then report their own state, so a
    // recovery needs no branch of its own.
    setHostState(0);

    // The timer stops here and only init starts it again. The release stays set, but m_failed ends
    // waitForDelivery.
    const auto fatal = [&](const QString &text, int printerState) {
        m_working = false;
        m_failed = true;
        stopTick();
        log.Error(text + hex(status));
        setHostState(printerState);
    };
    const quint32 word = quint32(status);
    // Compared as a whole value before the masks, so that its bits are not read as status flags.
    if (status == PrinterEngine::NoAnswer) {
        fatal(QStringLiteral("Printer is not responding: "), 3);
        emit Failure();
        return true;
    }
    if (word & PrinterEngine::UnrecoverableMask) {
        fatal(QStringLiteral("Printer unrecoverable error: "), 3);
        emit Failure();
        return true;
    }
    if (word & PrinterEngine::PaperEnd) {
        fatal(QStringLiteral("Printer paper end: "), 1);
        emit PaperEnd();
        return true;
    }
    // A warning, not a failure: the printer keeps working. The signal comes once per init, while
    // the host state is set at each change.
    if (word & PrinterEngine::NearPaperEnd) {
        m_working = true;
        // The paper stays near its end whatever else changed.
        setHostState(2);
        if (!m_nearEndReported) {
            log.Warn(QStringLiteral("Near paper end: ") + hex(status));
            m_nearEndReported = true;
            emit NearPaperEnd();
        }
        return true;
    }
    return false;
}

// State 1 waits for a cut ticket to appear, state 2 for it to leave, and state 0 lets entries
// through. A true answer ends the tick.
bool SerialReceiptPrinter::runPresenter()
{
    const bool ticketInPresenter = quint32(m_lastStatus) & PrinterEngine::TicketInPresenter;
    if (m_presenterState == 2) {
        if (!ticketInPresenter) {
            m_presenterState = 0;
            emit TicketTaken();
        } else if (m_presenterTicks > 100) {
            // Reached on the 102nd tick of a wait begun at 0, about ten seconds. The eject ends
            // the wait without a TicketTaken signal.
            frmLogger::instance().Info(QStringLiteral("Timeout, eject paper."));
            m_engine->StrSend(m_commands.Eject);
            m_presenterState = 0;
            m_presenterTicks = 0;
        } else {
            ++m_presenterTicks;
        }
        return true;
    }
    if (m_presenterState == 1) {
        if (ticketInPresenter) {
            m_presenterTicks = 0;
            m_presenterState = 2;
        }
        if (m_presenterTicks > 40) {
            // After some four seconds without the sensor, the ticket is taken to have arrived. If
            // the sensor still shows nothing, the next tick emits TicketTaken and printing goes on
            // instead of hanging.
            frmLogger::instance().Info(QStringLiteral("Presenter Sensor lost. Continue.."));
            m_presenterTicks = 0;
            m_presenterState = 2;
        } else {
            ++m_presenterTicks;
        }
        return true;
    }
    return false;
}

void SerialReceiptPrinter::sendEntry()
{
    frmLogger &log = frmLogger::instance();
    PrintQueueEntry entry = GetFirstInQ();
    bool notRetried = false;
    // An entry with nothing to send counts as handled.
    int result = 0;

    if (entry.isImage()) {
        // Without cheque pictures, continuation images are left out, and once m_printOnce is set
        // so is every image but those of the first page number.
        if (!m_receipt.withPictures
            && (entry.Kind == PrintQueueEntry::Continuation
                || (entry.Kind != PrintQueueEntry::FirstPageNumber && m_printOnce))) {
            entry.Data.clear();
            notRetried = true;
        }
        if (!entry.Data.isEmpty()) {
            const QString path = QFile::decodeName(entry.Data);
            result = m_engine->ImgPrint(path);
            if (result == 0) {
                log.Info(QStringLiteral("Print done: ") + path);
            } else {
                if (result == PrinterEngine::NotResponding && ++m_noResponseCount >= imageNoResponseLimit()) {
                    abortPrinting(QStringLiteral("Print aborted. Printer is not responding: ") + hex(result));
                    return;
                }
                log.Error(QStringLiteral("Print Image error code: ") + hex(result) + QStringLiteral(" Image File: ")
                          + path);
            }
        }
    } else {
        // Comes before the test for empty data, because a field may get its content only now.
        applyPrintTimeField(entry, notRetried);
        if (!m_receipt.withPictures
            && (entry.Kind == PrintQueueEntry::Continuation
                || (entry.Kind == PrintQueueEntry::HeadContent && m_printOnce))) {
            entry.Data.clear();
            notRetried = true;
        }
        if (!entry.Data.isEmpty()) {
            result = m_engine->StrSend(entry.Data);
            if (result != 0) {
                // Texts and pictures share this count, and a success does not reset it: one
                // unanswered picture and one unanswered text already make 2.
                if (result == PrinterEngine::NotResponding && ++m_noResponseCount >= 2) {
                    abortPrinting(QStringLiteral("Print aborted. Printer is not responding: ") + hex(result));
                    return;
                }
                // The entry's bytes stay out of the log: an account line holds
                // the card number of a card deposit.
                log.Error(QStringLiteral("Print String error code: ") + hex(result) + QStringLiteral(" Slot: ")
                          + QString::number(m_readSlot) + QStringLiteral(" Kind: ") + QString::number(entry.Kind)
                          + QStringLiteral(" Field: ") + QString::number(entry.FieldCode)
                          + QStringLiteral(" Length: ") + QString::number(entry.Data.size()));
            }
        }
    }

    if (result != 0 && !notRetried) {
        // Tried again on the next tick, but not for ever.
        if (result != PrinterEngine::NotResponding && ++m_refusalCount >= MaxRefusals)
            abortPrinting(QStringLiteral("Print aborted. Printer refused the entry: ") + hex(result));
        return;
    }

    m_refusalCount = 0;
    UnloadLastInQ();
    // The jump must follow the unloading; the other way round, the read slot would step past the
    // entry it was set to.
    if (!m_receipt.withPictures && isLastPageJump(entry))
        m_readSlot = m_receiptEndSlot;
    if (entry.CutMark == PrintQueueEntry::OrdinaryCut) {
        log.Info(QStringLiteral("Printer ordinary cut done"));
        if (m_settings.Eject == 0) {
            m_presenterState = 1;
            m_presenterTicks = 0;
        }
    } else if (entry.CutMark == PrintQueueEntry::LastCut) {
        log.Info(QStringLiteral("Printer last cut done"));
        // Tells that the cut command was accepted, not that the customer has taken the ticket;
        // that wait begins below.
        emit ReceiptDelivered();
        if (m_settings.Eject == 0) {
            m_presenterState = 1;
            m_presenterTicks = 0;
        }
    }
}

// The state is final before Failure is emitted, since a connected handler may reopen the printer
// or flush the queues. Callers must return at once and leave the current entry alone.
void SerialReceiptPrinter::abortPrinting(const QString &message)
{
    DeviceClose();
    m_working = false;
    m_failed = true;
    stopTick();
    frmLogger::instance().Error(message);
    emit Failure();
}
