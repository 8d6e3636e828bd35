/*
 * Takes a card through reading, return and the transaction that follows, as a state machine in
 * m_cardState. Two things drive it: HandleReply, called for each reply from the link, and
 * onCardTimer, which polls. Replies to status requests update m_cardPosition (0 no card, 1 at the
 * gate, 2 inside), and a later tick acts on it. A normal card goes through Waiting, Reading,
 * Ejected and InTransaction, then back to Waiting. init() must come first; the timer starts only
 * when the reader answers the initialise command. After a failure or jam, CheckMCRW goes through
 * Recovering instead.
 */
#include "kiosk/devices/cardreader/frmCardReader.h"

#include "kiosk/devices/cardreader/CardReaderFrames.h"
#include "kiosk/devices/cardreader/frmCardReaderDialog.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/widgets/BusyCursor.h"

namespace {
void info(const QString &text)
{
    frmLogger::instance().Info(text);
}
} // namespace

frmCardReader::frmCardReader(QObject *parent) : QObject(parent), m_link(this)
{
    connect(&m_link, &CardReaderLink::replyReceived, this, &frmCardReader::HandleReply);
    connect(&m_link, &CardReaderLink::failed, this, &frmCardReader::onLinkFailed);
    // Only the interval is set here; HandleReply starts the timer on the first good initialise
    // reply.
    m_timerCard.setInterval(m_timing.pollMs);
    connect(&m_timerCard, &QTimer::timeout, this, &frmCardReader::onCardTimer);
    LoadPortSetting(StartUpSection);
}

frmCardReader::~frmCardReader()
{
    // The dialog was built on this object and must not outlive it; deleting null does nothing if
    // it was never opened.
    delete m_dialog;
}

frmCardReader &frmCardReader::instance()
{
    // Created on the first call and never deleted here, so its port and timers are not torn down
    // during static destruction, when the application object may be gone.
    static frmCardReader *reader = new frmCardReader;
    return *reader;
}

void frmCardReader::setTiming(const Timing &timing)
{
    m_timing = timing;
    m_link.setTiming(timing.link);
    // A running card timer starts over with the new interval, while a link wait already under way
    // keeps its old length.
    m_timerCard.setInterval(timing.pollMs);
}

// --- settings -------------------------------------------------------------

void frmCardReader::LoadPortSetting(const QString &section)
{
    BusyCursor busy;
    m_storedPort.load(section);
}

void frmCardReader::SavePortSetting(const QString &section)
{
    BusyCursor busy;
    m_storedPort.save(section);
}

QString frmCardReader::portDevice() const
{
    return m_storedPort.device();
}

frmCardReaderDialog *frmCardReader::settingsDialog(QWidget *parent)
{
    // The parent matters only on the call that creates the dialog; later calls return the same
    // one.
    if (!m_dialog)
        m_dialog = new frmCardReaderDialog(*this, parent);
    return m_dialog;
}

void frmCardReader::showSettings(QWidget *parent)
{
    frmCardReaderDialog *dialog = settingsDialog(parent);
    dialog->ShowPortSetting();
    dialog->show();
    dialog->raise();
}

// --- public operations ----------------------------------------------------

bool frmCardReader::init()
{
    m_timerCard.stop();
    m_link.stopTimer();
    m_readerPresent = false;
    m_cardState = Initialising;
    m_cardPosition = 0;
    m_transactionEnded = false;
    m_pollCount = 0;
    m_cntFailure = 0;
    // Drops frames left from the earlier session and keeps new ones from being sent until the port
    // is open.
    m_link.markDead();

    QString error;
    if (!m_link.open(portDevice(), &error)) {
        frmLogger::instance().Warn(error);
        raiseFailure(QStringLiteral("No Card Reader found.."));
        return false;
    }
    // Must come before SendInitialize, since a dead link drops every frame.
    m_link.setHostState(CardReaderLink::Idle);
    SendInitialize();
    // True means that the port is open, not that a reader is there; that shows later through a
    // reply or CardFailure.
    return true;
}

void frmCardReader::transactionBegin()
{
    if (m_cardState == InTransaction || m_cardState == Jammed)
        return;
    // From here on replies no longer change the state, and the timer only waits for
    // transactionEnd.
    m_cardState = InTransaction;
    m_transactionEnded = false;
    SendDisable();
}

void frmCardReader::transactionEnd()
{
    // Only a flag: the next tick in InTransaction returns to Waiting and enables the reader.
    // Outside a transaction the call just logs.
    if (m_cardState == InTransaction)
        m_transactionEnded = true;
    info(QStringLiteral("transaction end at status ") + QString::number(m_cardState));
}

void frmCardReader::DeviceClose()
{
    if (m_cardState != InTransaction) {
        // The port closes when the reader answers.
        m_cardState = Closing;
        SendDisable();
        return;
    }
    // Both ways into InTransaction have already issued a disable, so there is no answer to wait
    // for.
    m_timerCard.stop();
    m_link.stopTimer();
    closePort();
}

void frmCardReader::CaptureCard()
{
    // Acted on only by a tick in Ejected, when the card has not been taken yet. A tick in Waiting
    // clears it, so a request made there is lost.
    m_captureRequested = true;
}

// True means that the port is open and, if the reader was not present, that an initialise command
// was issued. The answer arrives later, in Recovering.
bool frmCardReader::CheckMCRW(QString *error)
{
    if (!m_link.isOpen() && !m_link.reopen(error))
        return false;
    if (!m_readerPresent) {
        m_cardState = Recovering;
        m_cardPosition = 0;
        // A link that gave up after too many tries is tried afresh, so that
        // the initialise command reaches the reader; a reader that still does
        // not answer makes the link give up again and counts as a failure.
        if (m_link.hostState() == CardReaderLink::Dead)
            m_link.setHostState(CardReaderLink::Idle);
        SendInitialize();
    }
    return true;
}

void frmCardReader::closePort()
{
    m_link.close();
}

// --- commands -------------------------------------------------------------

void frmCardReader::sendLogged(const QByteArray &frame, const QString &logText)
{
    // An empty text means no log entry, which keeps the constant polling out of the log. The
    // number is the state at the time of the call, so it depends on whether the caller changes
    // m_cardState before or after sending.
    if (!logText.isEmpty())
        info(logText + QString::number(m_cardState));
    m_link.SendFrame(frame);
}

void frmCardReader::SendInitialize()
{
    sendLogged(CardReaderFrames::Initialize, QStringLiteral("queueing up initialize at status:"));
}

void frmCardReader::SendStatusRequest()
{
    sendLogged(CardReaderFrames::StatusRequest, QString());
}

void frmCardReader::SendEnable()
{
    sendLogged(CardReaderFrames::Enable, QStringLiteral("queueing up enable at status:"));
}

void frmCardReader::SendDisable()
{
    sendLogged(CardReaderFrames::Disable, QStringLiteral("queueing up disable at status:"));
}

void frmCardReader::SendEject()
{
    sendLogged(CardReaderFrames::Eject, QStringLiteral("queueing up carryEject at status:"));
}

void frmCardReader::SendCapture()
{
    sendLogged(CardReaderFrames::Capture, QStringLiteral("queueing up carryCapture at status:"));
}

void frmCardReader::SendRetrieve()
{
    sendLogged(CardReaderFrames::Retrieve, QStringLiteral("queueing up Retrieve at status:"));
}

void frmCardReader::SendReadTracks()
{
    sendLogged(CardReaderFrames::ReadTracks, QString());
}

void frmCardReader::OffAllLED()
{
    sendLogged(CardReaderFrames::AllLedsOff, QString());
}

void frmCardReader::OnGreenLED()
{
    sendLogged(CardReaderFrames::GreenLed, QString());
}

void frmCardReader::OnRedLED()
{
    sendLogged(CardReaderFrames::RedLed, QString());
}

// --- failures -------------------------------------------------------------

void frmCardReader::raiseFailure(const QString &text)
{
    // Slots run before the count goes up, so they still see the number of earlier failures.
    emit CardFailure(text);
    ++m_cntFailure;
}

void frmCardReader::raiseJam(void (frmCardReader::*which)())
{
    // Set before the signals so that slots already find the reader jammed. The parameter names the
    // more specific signal to emit ahead of CardJam, or is null when there is none.
    m_cardState = Jammed;
    if (which)
        emit(this->*which)();
    emit CardJam();
    ++m_cntFailure;
}

void frmCardReader::onLinkFailed(CardReaderLink::Failure failure)
{
    // Either way the link is given up; the reader is initialised afresh
    // before it counts as present again (CheckMCRW, init).
    m_readerPresent = false;
    if (failure == CardReaderLink::TooManyTries)
        raiseFailure(QStringLiteral("Card Reader: too many tries"));
    else
        raiseFailure(QStringLiteral("Card Reader: Comm error !"));
}

void frmCardReader::receiveError()
{
    // HandleReply runs inside the link's replyReceived signal; once the link is dead, it does not
    // go on to the next waiting frame on return.
    m_link.markDead();
    raiseFailure(QStringLiteral("Card Reader: RX Error !!"));
}

// --- replies --------------------------------------------------------------

void frmCardReader::HandleReply(const QByteArray &reply)
{
    // A reply starting with P carries the position as a digit in its fifth character: "P0301" has
    // head "P03" and position 1. Other replies leave the last known position in place, and a 1 in
    // their fourth character marks a jam, as in "N301".
    if (reply.startsWith('P')) {
        if (reply.size() < 5 || reply.at(4) < '0' || reply.at(4) > '9') {
            frmLogger::instance().Warn(QStringLiteral("Card Reader: positive reply without a card position"));
            receiveError();
            return;
        }
        m_cardPosition = reply.at(4) - '0';
        m_jamReply = false;
    } else {
        m_jamReply = reply.size() >= 4 && reply.at(3) == '1';
    }
    m_replyHead = reply.left(3);
    const QByteArray &head = m_replyHead;

    switch (m_cardState) {
    case Capturing:
        if (head == "N31" && m_jamReply)
            raiseJam(nullptr);
        break;
    case Initialising:
        if (head == "N03") {
            m_readerPresent = false;
            raiseFailure(QStringLiteral("Card Reader Initialize Failure."));
        } else if (head == "P03") {
            m_readerPresent = true;
            // A card found at start-up is captured before normal work begins. From the gate, the
            // enable reply in Recovering leads to a retrieve, and its reply, once the card is
            // inside, to a capture.
            if (m_cardPosition == 1) {
                m_cardState = Recovering;
                SendEnable();
                m_pollCount = 0;
                info(QStringLiteral("Card Reader Power on: Card at gate"));
            } else if (m_cardPosition == 2) {
                m_cardState = Recovering;
                SendCapture();
                info(QStringLiteral("Card Reader Power on: Card inside"));
            } else {
                m_cardState = Waiting;
                SendEnable();
            }
            m_timerCard.start(m_timing.pollMs);
        } else if (head == "N:0" && m_jamReply) {
            SendCapture();
            m_cardState = Recovering;
            info(QStringLiteral("Card Reader Power on: Card enable error."));
        }
        break;
    case Waiting:
        if (head == "P:0")
            m_readerPresent = true;
        else if (head == "N30" && m_jamReply)
            raiseJam(&frmCardReader::CardJamIn);
        break;
    case Reading:
        // Matches both P65 and N65, so a card that could not be read is also reported and ejected.
        if (head.mid(1, 2) == "65") {
            SendDisable();
            if (!DecodeTracks(reply))
                return;
            // Set after the CardInPosition slots have run, so it replaces any state they set.
            m_cardState = Ejected;
            SendEject();
        }
        break;
    case Ejected:
        if (head == "N30" && m_jamReply)
            raiseJam(&frmCardReader::CardJamOut);
        break;
    case Recovering:
        if (head == "N03") {
            m_readerPresent = false;
            m_cardState = Jammed;
            raiseFailure(QStringLiteral("Card Reader Recovery Failure."));
        } else if (head == "P03") {
            m_readerPresent = true;
            if (m_cardPosition == 1) {
                SendEnable();
                info(QStringLiteral("Card Reader recovery: Card at gate"));
            } else if (m_cardPosition == 2) {
                SendCapture();
                info(QStringLiteral("Card Reader recovery: Card inside"));
            }
        } else if (head == "N:0" && m_jamReply) {
            SendCapture();
            info(QStringLiteral("Card Reader try to recover card jam"));
        } else if (head == "P:0" && m_cardPosition == 1) {
            SendRetrieve();
            info(QStringLiteral("Card Reader recovery: Card at gate"));
        } else if (head == "P40" || head == "N40") {
            // Starting from a count of 0, three replies without the card inside each send another
            // retrieve, and the fourth raises the jam. The count is shared with the eject attempts
            // in Waiting.
            if (m_cardPosition == 2) {
                SendCapture();
                info(QStringLiteral("Card Reader recovery: Retrieving Card.."));
            } else if (m_ejectCount == 3) {
                m_ejectCount = 0;
                raiseJam(nullptr);
            } else {
                SendRetrieve();
                ++m_ejectCount;
            }
        } else if (head == "N31" && m_jamReply) {
            raiseJam(nullptr);
        } else if (head == "P31") {
            // The state stays Recovering; a tick moves it to Waiting once the position is 0.
            emit CardCapture();
            info(QStringLiteral("Card reader Recovery: capture completed"));
        }
        break;
    // Any reply will do, including one to a frame sent before the disable.
    case Closing:
        m_link.markDead();
        closePort();
        break;
    default:
        break; // in a transaction, or jammed: replies change nothing
    }
}

// False only when a reply not starting with N has fewer than three tracks; the link is then dead
// and the caller does not eject. A reply starting with N emits the placeholder text with fault 1.
bool frmCardReader::DecodeTracks(const QByteArray &reply)
{
    QString track1 = QStringLiteral("decode error");
    QString track2 = track1;
    QString track3 = track1;
    int fault = 1;
    if (!reply.startsWith('N')) {
        // Skips the head, one more character and the position digit: "P6502a~b~c" gives a, b and
        // c. Empty tracks count as pieces, and those after the third are ignored.
        const QList<QByteArray> pieces = reply.mid(5).split('~');
        if (pieces.size() < 3) {
            frmLogger::instance().Warn(QStringLiteral("Card Reader: read reply with fewer than three tracks"));
            receiveError();
            return false;
        }
        track1 = QString::fromLatin1(pieces.at(0));
        track2 = QString::fromLatin1(pieces.at(1));
        track3 = QString::fromLatin1(pieces.at(2));
        fault = 0;
    }
    emit CardInPosition(track1, track2, track3, fault);
    return true;
}

// --- card timer -----------------------------------------------------------

void frmCardReader::onCardTimer()
{
    switch (m_cardState) {
    case Retrieving:
        if (m_cardPosition == 2) {
            SendCapture();
            m_cardState = Capturing;
            info(QStringLiteral("Card Reader: Retrieving Card.."));
        } else if (m_pollCount != 20) {
            SendStatusRequest();
            ++m_pollCount;
        } else {
            m_pollCount = 0;
            m_cardState = Jammed;
            SendInitialize();
            raiseJam(&frmCardReader::CardJamIn);
        }
        break;
    case Capturing:
        // Completion is judged by the polled position, not by the reply to the capture command;
        // the position is still 2 when this state is entered.
        if (m_cardPosition != 0) {
            SendStatusRequest();
        } else {
            emit CardCapture();
            m_pollCount = 0;
            m_cardState = Waiting;
            m_captureRequested = false;
            m_transactionEnded = false;
            SendEnable();
            info(QStringLiteral("Card reader capture completed"));
        }
        break;
    case Waiting:
        // Requests left over from the last card must not apply to the next one.
        m_captureRequested = false;
        m_transactionEnded = false;
        if (m_cardPosition == 2) {
            m_cardState = Reading;
            SendReadTracks();
        } else if (m_cardPosition == 1) {
            // For a card that stays at the gate, with both counts at 0, ticks 20, 40 and 60 each
            // try an eject. On tick 61 the eject count is 3 and the jam is raised.
            if (++m_pollCount == 20) {
                m_pollCount = 0;
                ++m_ejectCount;
                SendEject();
                info(QStringLiteral("Card insert failed, trying to eject now.."));
                SendStatusRequest();
            } else if (m_ejectCount == 3) {
                m_ejectCount = 0;
                m_cardState = Jammed;
                SendInitialize();
                raiseJam(&frmCardReader::CardJamIn);
                SendStatusRequest();
            } else {
                SendStatusRequest();
            }
        } else {
            SendStatusRequest();
        }
        break;
    case Ejected:
        // The position is still 2 from before the eject, so 0 here means that a later reply found
        // the card gone.
        if (m_cardPosition == 0) {
            m_pollCount = 0;
            // Set before CardTaken, so that a slot calling transactionEnd directly finds the state
            // it requires.
            m_cardState = InTransaction;
            emit CardTaken();
        } else if (m_captureRequested) {
            m_cardState = Retrieving;
            SendRetrieve();
        } else {
            SendStatusRequest();
        }
        break;
    case InTransaction:
        if (m_transactionEnded) {
            m_transactionEnded = false;
            m_pollCount = 0;
            m_cardState = Waiting;
            SendEnable();
        }
        break;
    case Jammed:
        // Makes the next CheckMCRW initialise the reader again; no reply or tick leaves this state
        // by itself.
        m_readerPresent = false;
        break;
    // CheckMCRW sets the position to 0 itself, so that value proves nothing until a P03 reply has
    // set m_readerPresent.
    case Recovering:
        // Recovered only once the reader has answered the initialise command.
        if (m_cardPosition == 0 && m_readerPresent) {
            m_cardState = Waiting;
            SendEnable();
            m_cntFailure = 0;
            LogException(QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2058"), QString());
        } else {
            SendStatusRequest();
        }
        break;
    // Initialising, Reading and Closing are moved on by a reply, not by a tick.
    default:
        break;
    }
}
