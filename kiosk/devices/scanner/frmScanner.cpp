/*
 * Drives the cheque scanner through one ScannerLink and turns what comes back into signals for the
 * rest of the kiosk. init loads the stored settings, opens the link and then sends the image
 * settings, after which most commands are thin calls on the link. Scanner messages go from
 * ComMessageAvailable to DecodingMessages, which picks a decoder by the first character; the
 * images-stored notice names the files and has the link store them. Stored documents, back traces
 * and lost connections arrive as signals of the link instead. blnRecoveryRequested keeps
 * decodeStatus from asking for recovery again until it is cleared, as init does.
 */
#include "kiosk/devices/scanner/frmScanner.h"

#include "kiosk/devices/scanner/ScannerStatusWord.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ImageFileCheck.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

constexpr int ReconnectWaitMs = 1500;
constexpr int ReconnectSettleMs = 200;
// Only puts off the closing log line of ResetSocket; nothing else waits for it.
constexpr int ResetSocketWaitMs = 2000;

frmLogger &logger()
{
    return frmLogger::instance();
}

using NoticeSignal = void (frmScanner::*)(int);

// Event notice codes and the events they raise; codes not listed raise none.
NoticeSignal noticeSignal(int code)
{
    switch (code) {
    case 1: return &frmScanner::INCOMINGDOC;
    case 2: return &frmScanner::EJUPPER0;
    case 3: return &frmScanner::EJUPPER;
    case 4: return &frmScanner::EJLOWER;
    case 5: return &frmScanner::UPPERFREED;
    case 6: return &frmScanner::LOWERFREED;
    case 7: return &frmScanner::CAPTUREINTRPT;
    case 8: return &frmScanner::HALLEJFAIL;
    case 10: return &frmScanner::STORECAPTURE;
    case 12: return &frmScanner::EJSHORT;
    case 13: return &frmScanner::EJLONG;
    case 14: return &frmScanner::EJGENERIC;
    case 15: return &frmScanner::EJMISALIGNED;
    case 16: return &frmScanner::EJDOUBLE;
    case 18: return &frmScanner::USERMUSTRETRY;
    case 19: return &frmScanner::USERTOUTINSERT;
    case 20: return &frmScanner::USERTOUTDRAWU;
    case 21: return &frmScanner::USERTOUTDRAWL;
    case 22: return &frmScanner::EJLOWERFAIL;
    case 24: return &frmScanner::AUTOFLUSH;
    case 25: return &frmScanner::ESCROWREADY;
    case 26: return &frmScanner::ESCROWFAIL;
    case 27: return &frmScanner::CAPTUREFAIL;
    case 28: return &frmScanner::ALERTREMOVEBULK;
    case 29: return &frmScanner::BADBULKALIGN;
    case 30: return &frmScanner::ALERTPLACEBULK;
    case 31: return &frmScanner::UNEXPECTEDDOCEJECT;
    case 32: return &frmScanner::BULKINPLACE;
    case 33: return &frmScanner::STAPLE;
    case 35: return &frmScanner::FORCEDDEST;
    case 36: return &frmScanner::DOCFEEDRETRYEX;
    case 37: return &frmScanner::EJFOLDED;
    case 38: return &frmScanner::BINSTATCHG;
    case 39: return &frmScanner::DOCABORTED;
    case 40: return &frmScanner::MANCHQNOTALG;
    case 41: return &frmScanner::TRANSTIMEOUT;
    case 45: return &frmScanner::LONGDOCTOLOWER;
    case 80: return &frmScanner::FSHTOBOX;
    case 81: return &frmScanner::FSHTOEND;
    case 90: return &frmScanner::DSPRST;
    case 91: return &frmScanner::DSPFEJU;
    case 92: return &frmScanner::DSPFEJL;
    case 93: return &frmScanner::STAMPWARN;
    case 94: return &frmScanner::MACHOK;
    case 95: return &frmScanner::OVERFLUSH;
    case 96: return &frmScanner::PRINTERWARN;
    case 97: return &frmScanner::PRINTERFAIL;
    case 99: return &frmScanner::DOCDONE;
    // decodeNotice takes nullptr to mean that the notice is passed over; it has been logged by
    // then.
    default: return nullptr;
    }
}

// These two codes stay out of the table because they do not fit its signals: one passes on the
// whole message, the other starts the storing of images.
constexpr int DebugNoticeCode = 88;
constexpr int ImagesStoredCode = 23;

// The leading hexadecimal number of a status word's byte.
quint32 hexByte(const QString &pair)
{
    quint32 value = 0;
    // Stops at the first character that is not a hexadecimal digit: "4F" gives 4 * 16 + 15 = 79,
    // "4," gives 4 and an empty text gives 0.
    for (const QChar c : pair) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            break;
        value = value * 16 + quint32(digit);
    }
    return value;
}

// A whole number text for the scroll bars and indexes; throws on anything else.
int storedNumber(const QString &key, const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 2147483647.0)
        throw ZarnError(13, QStringLiteral("frmDAV"), QStringLiteral("Type mismatch: ") + key + QStringLiteral(" = ") + text);
    // Rounds to the nearest whole number, and in the default rounding mode a half goes to the even
    // one: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

int storedInRange(const QString &key, const QString &text, int low, int high)
{
    const int value = storedNumber(key, text);
    // Tested after rounding, so 3000.4 still passes a limit of 3000. Both limits are allowed
    // values.
    if (value < low || value > high)
        throw ZarnError(380, QStringLiteral("frmDAV"), QStringLiteral("Invalid property value: ") + key);
    return value;
}

// Check boxes hold 0, 1 or 2 (grey); only 1 counts as ticked.
int storedCheck(const QString &key, const QString &text)
{
    return storedInRange(key, text, 0, 2);
}

bool storedBoolean(const QString &key, const QString &text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Anything but the two words must be a number, where 0 is false and every other value true.
    // The fallbacks of LoadScannerSettings arrive this way, as "1" or "0".
    return storedNumber(key, value) != 0;
}

// The program folder without its final separator.
QString programFolder()
{
    QString folder = gSettings.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : gSettings.AppPath;
    // The length test keeps a lone "/" from being cut down to nothing.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

frmScanner::frmScanner(QObject *parent) : QObject(parent)
{
    connect(&m_link, &ScannerLink::ComMessageAvailable, this, &frmScanner::ComMessageAvailable);
    connect(&m_link, &ScannerLink::DocumentStored, this, &frmScanner::DocumentStored);
    connect(&m_link, &ScannerLink::FrontDitherReady, this, &frmScanner::FrontDitherReady);
    connect(&m_link, &ScannerLink::ConnectionReset, this, &frmScanner::ConnectionReset);
    connect(&m_link, &ScannerLink::BackTraceStored, this, &frmScanner::BackTraceStored);
    // LoadScannerSettings throws before it assigns the folder when that folder does not exist, so
    // this value then stays in force.
    m_settings.imagesPath = programFolder();
}

frmScanner::~frmScanner() = default;

frmScanner &frmScanner::instance()
{
    // Created once, at the first call, with the application object as its parent. That object must
    // therefore exist before the first call, and the reference must not be used after it is gone.
    // Creating it also loads the settings, which can bring up a message.
    static frmScanner *scanner = [] {
        auto *created = new frmScanner(QCoreApplication::instance());
        created->loadSettingsOrDefaults();
        return created;
    }();
    return *scanner;
}

// ---------------------------------------------------------------- the link

void frmScanner::configureLink()
{
    const QString kind = RegistrySettings::GetSetting(AppName, LinkSection, QStringLiteral("Link"), QStringLiteral("Socket"));
    // Only the text "Serial", in any case, selects the serial line; any other text means the
    // socket.
    m_link.setSocketMode(kind.compare(QLatin1String("Serial"), Qt::CaseInsensitive) != 0);
    m_link.setSerialDevice(RegistrySettings::GetSetting(AppName, LinkSection, QStringLiteral("Serial device")));
    m_link.setSocketAddress(
        RegistrySettings::GetSetting(AppName, LinkSection, QStringLiteral("Socket address"), DefaultSocketAddress));
}

bool frmScanner::init(bool useRS232)
{
    Q_UNUSED(useRS232) // the link settings decide the kind of link
    try {
        intImageSeq = 0;
        blnLinkOpen = false;
        blnRecoveryRequested = false;
        iZarn_DrumWarnPts = 0;
        bZarn_DrumFail = false;

        // Read again at each init, so changes to the stored settings take effect without a restart
        // of the program.
        loadSettingsOrDefaults();
        configureLink();

        if (m_link.IsSocket()) {
            // OpenSocket and OpenSerial give false on success, hence the negation.
            blnLinkOpen = !m_link.OpenSocket();
        } else {
            // The index counts from 0 and the port from 1: index 1 opens port 2, which is
            // /dev/ttyS1 unless a serial device is set.
            m_link.setSerialPort(m_settings.portIndex + 1);
            switch (m_settings.baudIndex) {
            case 0: m_link.setBaudRate(9600); break;
            case 1: m_link.setBaudRate(19200); break;
            case 2: m_link.setBaudRate(38400); break;
            // Another index leaves the link at the rate it already has, 9600 if none was ever set.
            default: break;
            }
            waitFor(250);
            logger().Info(QStringLiteral("Zarn on COM ") + QString::number(m_settings.portIndex + 1));
            blnLinkOpen = !m_link.OpenSerial();
            logger().Info(QStringLiteral("DAVImage InitInterface completed."));
            waitFor(250);
        }

        if (!blnLinkOpen) {
            logger().Error(QStringLiteral("DAVImage library failed to initialise"));
            while (m_link.HasError()) {
                logger().Warn(m_link.NextError());
                m_link.ClearErrors();
            }
        } else {
            // Must follow the opening: the temporary folder in it goes out as a command, which the
            // link drops while closed, unlike settings, which it would keep.
            ApplyImageSettings();
        }
        return blnLinkOpen;
    } catch (const std::exception &e) {
        logger().Error(QString::fromUtf8(e.what()));
        return false;
    }
}

bool frmScanner::DeviceClose()
{
    // Without an open link there is nothing to do. The result is false in both cases and says
    // nothing about the outcome.
    if (blnLinkOpen) {
        m_link.CloseLink();
        blnLinkOpen = false;
    }
    return false;
}

// The link's waits run on timers: the kiosk's one thread goes on serving
// the other devices and the customer meanwhile. The link counts as open
// again only once its settling time has passed.
bool frmScanner::Reconnect()
{
    if (blnLinkOpen) {
        // Cleared at once, so further calls during the wait do not start a second reconnection.
        blnLinkOpen = false;
        // With this object as context, a pending timer is dropped when the scanner object is
        // destroyed. If the link does not come back, or is a serial one, blnLinkOpen stays false.
        QTimer::singleShot(ReconnectWaitMs, this, [this] {
            if (!m_link.Reconnect())
                return;
            logger().Info(QStringLiteral("Socket reconnected...."));
            QTimer::singleShot(ReconnectSettleMs, this, [this] { blnLinkOpen = true; });
        });
    }
    return false;
}

void frmScanner::ResetSocket()
{
    logger().Warn(QStringLiteral("Executing OpenSocketForRecovery.. "));
    // OpenSocket closes the present link first and returns only when the new one is connected or
    // has failed; the timer after it merely delays the log line.
    m_link.OpenSocket();
    QTimer::singleShot(ResetSocketWaitMs, this,
                       [] { logger().Warn(QStringLiteral("Completed OpenSocketForRecovery.")); });
}

// ---------------------------------------------------------------- commands

void frmScanner::SetTimeouts(const SystemTimerSeconds &timers)
{
    try {
        int t1 = m_settings.firstDocTimeout;
        int t2 = m_settings.amongDocsTimeout;
        int t3 = m_settings.withdrawalTimeout;
        // Time-outs come in seconds and go out in tenths, within 16 bits: 3276 s gives 32760 and
        // passes, 3277 s gives 32770 and throws. The exception is caught below, so no command is
        // sent at all then.
        auto tenths = [](int seconds) {
            const int value = seconds * 10;
            if (value > std::numeric_limits<qint16>::max())
                throw ZarnError(6, QStringLiteral("frmDAV"), QStringLiteral("Overflow"));
            return value;
        };
        const int insertion = timers[QStringLiteral("100B")];
        // Timer 100B decides for both of the first two values: only when it is above 0 is 100D
        // read as well, even if that one is 0. Otherwise both come from the settings, which are
        // already in tenths.
        if (insertion > 0) {
            t1 = tenths(insertion);
            t2 = tenths(timers[QStringLiteral("100D")]);
        }
        const int withdrawal = timers[QStringLiteral("100C")];
        if (withdrawal > 0)
            t3 = tenths(withdrawal);
        // With no timers set and default settings this sends "@S_TO,300,300,300", thirty seconds
        // each.
        m_link.SendRaw(QStringLiteral("@S_TO,%1,%2,%3\r\n").arg(t1).arg(t2).arg(t3));
        logger().Info(QStringLiteral("Zarn set timeouts"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SetTimeouts"));
    }
}

void frmScanner::QueryStatus()
{
    m_link.QueryStatus();
    logger().Info(QStringLiteral("Zarn query status"));
}

void frmScanner::ResetSyntax()
{
    m_link.ResetSyntax();
    logger().Info(QStringLiteral("Zarn command reset"));
}

void frmScanner::OpenGate(int DocToPeel)
{
    m_link.OpenGate(DocToPeel);
    logger().Info(QStringLiteral("Zarn open gate"));
}

void frmScanner::CloseGate()
{
    m_link.CloseGate();
    logger().Info(QStringLiteral("Zarn close gate"));
}

void frmScanner::ResetCount()
{
    // A raw command brings its own CR and LF. They travel encoded inside the argument and are
    // separate from the LF that ends the protocol line.
    m_link.SendRaw(QStringLiteral("@N, 1\r\n"));
}

void frmScanner::Flush()
{
    m_link.Flush();
}

void frmScanner::Park()
{
    m_link.Route(QStringLiteral("E"));
}

void frmScanner::SortRejectedCodeline()
{
    m_link.Route(QStringLiteral("R"));
}

void frmScanner::Sort(int bin)
{
    m_link.Sort(bin);
}

void frmScanner::Stamp()
{
    int position = m_settings.drumPosition;
    // Without front crossing the position is 0, whatever the setting, unless WhichSource is 2.
    // Where a position is used, 0 is replaced by 80: a setting of 50 sends 50, a setting of 0
    // sends 80.
    if (!SP.blnFrontCrossing && WhichSource != 2)
        position = 0;
    else if (position == 0)
        position = 80;
    m_link.SetStamp(position);
}

void frmScanner::TxtPrinter(const QString &ptext1, const QString &ptext2, const QString &ptext3,
                            const QString &ptext4, const QString &ptext5)
{
    m_link.PrintEndorsement(ptext1, ptext2, ptext3, ptext4, ptext5);
}

void frmScanner::ResetPrint() { }

void frmScanner::PocketQuery()
{
    m_link.PocketQuery();
}

void frmScanner::ExtraImgProcessing(const QString &jFname, const QString &jRname)
{
    m_link.ExtraProcessing(jFname, jRname);
}

qint32 frmScanner::ImgTag()
{
    return m_link.ImageTag();
}

QString frmScanner::Version()
{
    return m_link.Version();
}

// ---------------------------------------------------------------- image names

QString frmScanner::imageBaseName(const QDate &date, const QString &transNo, const QString &machineId, QChar side,
                                  int sequence)
{
    // A machine ID of one character is padded to two, and one of another length adds nothing. For
    // 5 March 2024, transaction "000123", machine "7", side F and sequence 1 the name is
    // "05032400012307F01".
    const QString machinePart = machineId.size() == 1 ? machineId.rightJustified(2, QLatin1Char('0')) : QString();
    return date.toString(QStringLiteral("ddMMyy")) + transNo + machinePart + side
        + QString::number(sequence).rightJustified(2, QLatin1Char('0'));
}

bool frmScanner::UpdateFileNames()
{
    // The holder supplies transaction and machine through the imageNaming callback; without one a
    // default ImageNaming is used.
    const ImageNaming naming = imageNaming ? imageNaming() : ImageNaming {};
    const QString transNo = QString::number(naming.transNo).rightJustified(6, QLatin1Char('0'));
    // The sequence starts afresh with each new transaction number. The comparison is between
    // padded texts, so both must be padded alike.
    if (transNo != strLastTransNo)
        intImageSeq = 0;
    strLastTransNo = transNo;
    if (intImageSeq >= 99) {
        // A 100th document would be named like the first and overwrite it.
        logger().Error(QStringLiteral("Image names exhausted for transaction ") + transNo
                       + QStringLiteral(": document refused"));
        return false;
    }
    // Raised before use, so the documents of a transaction are numbered 01 to 99. Front and rear
    // share one number.
    ++intImageSeq;
    const QString &machineId = naming.machineId;
    FrontName = imageBaseName(Clock::instance().today(), strLastTransNo, machineId, QLatin1Char('F'), intImageSeq);
    RearName = imageBaseName(Clock::instance().today(), strLastTransNo, machineId, QLatin1Char('R'), intImageSeq);
    // ApplyImageSettings empties ImagesPath when ChqImgPath is set, so in that case the path is
    // ChqImgPath alone.
    const QString folder = gSettings.ChqImgPath + ImagesPath + QLatin1Char('/');
    // The link must have both names before StoreImages is called, since the scanner stores under
    // the names last set.
    m_link.setFrontImageName(folder + FrontName);
    m_link.setRearImageName(folder + RearName);
    return true;
}

void frmScanner::SetDiagFileNames()
{
    const QString front = gSettings.TempPicPath + QStringLiteral("testzarnf");
    const QString rear = gSettings.TempPicPath + QStringLiteral("testzarnr");
    for (const QString &name : { front, rear }) {
        const QString jpeg = name + QStringLiteral(".jpg");
        // An old test picture must go first, or it could be taken for the new one if the scanner
        // stores nothing. The exception leaves ImagesStored and is logged in DecodingMessages.
        if (QFile::exists(jpeg) && !QFile::remove(jpeg))
            throw ZarnError(75, QStringLiteral("frmDAV"), QStringLiteral("Path/File access error: ") + jpeg);
    }
    // Full paths here, while UpdateFileNames puts bare names into these two members; receivers of
    // ImageReady get whichever was set.
    FrontName = front;
    RearName = rear;
    m_link.setFrontImageName(front);
    m_link.setRearImageName(rear);
}

void frmScanner::SetImagePath()
{
    m_link.SetImageFolder(gSettings.ChqImgPath + ImagesPath);
}

void frmScanner::SetImagePathDiag()
{
    m_link.SetImageFolder(gSettings.TempPicPath);
}

// ---------------------------------------------------------------- messages

void frmScanner::ComMessageAvailable()
{
    // Handling a message can wait for the scanner, as StoreImages does, and be told of new
    // messages meanwhile. Decoding them inside the current one would mix up their order.
    if (m_decoding)
        return; // the run under way reads this one after the current message
    m_decoding = true;
    try {
        while (m_link.MessageCount() > 0)
            DecodingMessages(m_link.NextMessage());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ComMessageAvailable"));
    }
    m_decoding = false;
}

int frmScanner::messageNumber(const QString &text)
{
    // Takes the number at the start of the text, so "23,0" gives 23 and a text without a number
    // gives 0. A value outside 16 bits throws, and the message that held it is given up.
    const double value = std::nearbyint(leadingNumber(text));
    if (value > std::numeric_limits<qint16>::max() || value < std::numeric_limits<qint16>::min())
        throw ZarnError(6, QStringLiteral("frmDAV"), QStringLiteral("Overflow"));
    return int(value);
}

quint32 frmScanner::statusWord(const QString &message)
{
    quint32 word = 0;
    // Reads eight hexadecimal digits after the first character, two for each byte, the highest
    // first: "#80000008" gives 0x80000008. Missing digits at the end count as 0.
    for (int byte = 0; byte < 4; ++byte)
        word = (word << 8) | hexByte(message.mid(1 + byte * 2, 2));
    return word;
}

void frmScanner::DecodingMessages(const QString &strMessage)
{
    try {
        // An empty message gets a null character, matches no kind and is merely logged.
        const QChar kind = strMessage.isEmpty() ? QChar() : strMessage.at(0);
        if (kind == QLatin1Char('|')) {
            logger().Info(QStringLiteral("Decode Zarn codeline: '") + strMessage + QStringLiteral("'"));
            emit CodelineReady(strMessage);
        } else if (kind == QLatin1Char('!')) {
            logger().Info(strMessage);
            decodeNotice(strMessage);
        } else if (kind == QLatin1Char('#')) {
            logger().Info(QStringLiteral("Zarn status: '") + strMessage + QStringLiteral("'"));
            // Kept before decoding, so that slots called from decodeStatus already find the new
            // status text.
            StatusStr1 = strMessage;
            decodeStatus(strMessage);
        } else if (kind == QLatin1Char('*')) {
            emit POCKETSTATUS(strMessage.mid(1));
        } else if (kind == QLatin1Char('?')) {
            logger().Warn(QStringLiteral("Zarn message: '") + strMessage + QStringLiteral("'"));
            ResetSyntax();
        } else {
            logger().Info(QStringLiteral("Zarn message: '") + strMessage + QStringLiteral("'"));
        }
    } catch (const std::exception &e) {
        // Caught for each message, so that one which cannot be decoded does not keep
        // ComMessageAvailable from the rest of the queue.
        logException(e, QStringLiteral("DecodingMessages"));
    }
}

void frmScanner::decodeNotice(const QString &message)
{
    // The code is in the third and fourth characters and the parameter starts at the sixth:
    // "!E12,45," has code 12 and parameter 45.
    const int code = messageNumber(message.mid(2, 2));
    const qsizetype comma = message.indexOf(QLatin1Char(','), 6); // at or after position 7
    // The piece cut out can run past the comma, but the number ends there. A notice without a
    // comma from the seventh character on has parameter 0.
    const int parameter = comma < 0 ? 0 : messageNumber(message.mid(5, comma + 1));

    if (code == DebugNoticeCode) {
        emit DEBUGEVT(message);
    } else if (code == ImagesStoredCode) {
        ImagesStored();
    } else if (const NoticeSignal event = noticeSignal(code)) {
        // Calls the signal through its member pointer, so a new notice with one number needs only
        // a line in noticeSignal.
        emit(this->*event)(parameter);
    }
}

void frmScanner::requestBackTrace()
{
    // Set before the request so that the next status message does not ask again. The outcome comes
    // later, through BackTraceStored.
    blnRecoveryRequested = true;
    m_link.RequestBackTrace();
    logger().Warn(QStringLiteral("Request BackTrace .."));
}

void frmScanner::decodeStatus(const QString &message)
{
    using namespace ScannerStatusWord;
    const quint32 word = statusWord(message);
    // The order of the tests decides which single event a halted machine raises: a jam goes before
    // an unavailable machine, that before a lift fault, and only then is the run taken as ended.
    // Thus 0x8000000C emits JammedFailure and not Failure, after asking for a back trace if none
    // was requested yet.
    if (word & SYSTEMHALTED) {
        if (word & JAMMED) {
            if ((word & MACHINE_UNAVAILABLE) && !blnRecoveryRequested)
                requestBackTrace();
            emit JammedFailure(message);
        } else if (word & MACHINE_UNAVAILABLE) {
            emit Failure(message);
        } else if (word & LIFT_KO) {
            emit Failure(message);
        } else {
            // These two flags are refreshed only when the machine halted without one of the faults
            // above; after a jam they keep their former values.
            bZarn_FeederEng = (word & USER_SLOT_ENG) != 0;
            bZarn_Miss24V = (word & MISSING_24V) != 0;
            // The holder's callback says whether an image is still awaited; without a callback
            // none counts as missing.
            const bool imageMissing = IsImageNotArrive && IsImageNotArrive();
            if (imageMissing && !blnRecoveryRequested) {
                requestBackTrace();
                emit EndOfImageNotArrive();
            } else if (bZarn_DrumFail && !blnRecoveryRequested) {
                // Marks the stamp failure as reported. While the mark stands, further statuses of
                // this kind end in EndOfProcessing.
                blnRecoveryRequested = true;
                emit Failure(QStringLiteral("Stamp Failure: too many tries"));
            } else {
                emit EndOfProcessing();
            }
        }
    } else if (word & HOSTLINE_ERROR) {
        logger().Error(QStringLiteral("HOSTLINE_ERROR!!"));
    }
}

void frmScanner::logControlErrors()
{
    while (m_link.HasError())
        logger().Warn(QStringLiteral("Dav Error(") + m_link.NextError() + QStringLiteral(")"));
    m_link.ClearErrors();
}

void frmScanner::ImagesStored()
{
    bool named = true;
    if (WhichSource == 2)
        SetDiagFileNames();
    else
        named = UpdateFileNames();

    // When the names were refused no STORE is sent, so no earlier document's files are written
    // over. StoreImages handles lines held during its wait before it returns, so OnBoardImageReady
    // for a document can come ahead of ImageReady.
    if (named && m_link.StoreImages()) {
        emit ImageReady(FrontName, RearName);
        return;
    }
    logControlErrors();
    emit ScanFailed();
}

// ---------------------------------------------------------------- link events

void frmScanner::DocumentStored(qint32 code, const QString &name)
{
    try {
        if (code != 0) {
            // The link's queued errors are logged now, next to the document they came with; the
            // false sent after it tells receivers that there is no usable image.
            logControlErrors();
            emit OnBoardImageReady(name, false);
            return;
        }
        // The root name becomes part of the paths of files that are copied
        // and deleted: it must name a file of the image folder, no other.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
            logger().Error(QStringLiteral("Image root name refused (not a plain file name): ") + name);
            emit OnBoardImageReady(name, false);
            return;
        }
        // A file the scanner left empty or cut short is no image: the
        // cheque is not accepted on it, and the image wait runs out.
        emit OnBoardImageReady(name, !name.trimmed().isEmpty() && storedImagesWhole(name));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("DocumentStored"));
    }
}

bool frmScanner::storedImagesWhole(const QString &rootName) const
{
    // Must name the same folder that SetImagePath or SetImagePathDiag gave the scanner, or the
    // files would be looked for in the wrong place.
    QString folder = WhichSource == 2 ? gSettings.TempPicPath : gSettings.ChqImgPath + ImagesPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The loop goes on after a bad file, so the log names every file at fault. For the root "abc"
    // the first one checked is "abc.front.jpg".
    bool whole = true;
    for (const char *side : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" }) {
        const QString file = folder + rootName + QLatin1String(side);
        QString fault;
        if (!ImageFileCheck::isWholeFile(file, &fault)) {
            logger().Error(QStringLiteral("Image file not whole: ") + file + QLatin1Char(' ') + fault);
            whole = false;
        }
    }
    return whole;
}

void frmScanner::FrontDitherReady(const QString &file)
{
    // Exceptions from slots are stopped here, because this runs from Qt's event handling, which
    // exceptions must not pass through.
    try {
        emit FrontDithered(file);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("FrontDitherReady"));
    }
}

void frmScanner::ConnectionReset(qint32 code)
{
    // Raised both by a RESET line from the scanner and by a lost socket. blnLinkOpen is left as it
    // is, since Reconnect acts only while it is true.
    emit Failure(QStringLiteral("Connection reset by client err:") + QString::number(code));
}

void frmScanner::BackTraceStored(qint32 failed, const QString &file)
{
    if (failed != 0)
        logger().Error(QStringLiteral("BackTrace not available"));
    else
        logger().Warn(QStringLiteral("Backtrace stored in ") + file);
}

// ---------------------------------------------------------------- settings

bool frmScanner::LoadScannerSettings(const QString &section)
{
    // Gives true on failure. Values are assigned as they are read, so those before the bad one are
    // already in place; loadSettingsOrDefaults then reads once more from another section.
    BusyCursor busy;
    ScannerSettings &s = m_settings;
    auto read = [&section](const char *key, const QString &fallback) {
        return RegistrySettings::GetSetting(AppName, section, QString::fromLatin1(key), fallback);
    };
    auto check = [&read](const char *key, int fallback) {
        return storedCheck(QString::fromLatin1(key), read(key, QString::number(fallback)));
    };
    auto option = [&read](const char *key, int fallback) {
        return storedBoolean(QString::fromLatin1(key), read(key, QString::number(fallback)));
    };
    // Option buttons: choosing one clears the others.
    auto setOption = [&s](bool value, int method) {
        // A true value clears the other options, a false one only its own, so a stored False never
        // undoes a choice made before it.
        if (value)
            s.selectDither(method);
        else if (method == 0)
            s.errorDither = false;
        else if (method == 1)
            s.orderedDither = false;
        else if (method == 2)
            s.randomDither = false;
        else if (method == 3)
            s.averageDither = false;
        else
            s.bitonal = false;
    };
    try {
        const QString folder = read("Images path", programFolder());
        // Tested before anything is assigned, so a missing folder leaves all settings as they
        // were.
        if (!QDir(folder).exists())
            throw ZarnError(76, QStringLiteral("frmDAV"), QStringLiteral("Path not found: ") + folder);
        s.imagesPath = folder;
        s.saveJpeg = check("JPEG file", 1);
        s.gammaFront = check("Gamma Correction Front", 1);
        s.gammaRear = check("Gamma Correction Rear", 0);
        s.brightnessFront = check("Brightness Correction Front", 0);
        s.brightnessRear = check("Brightness Correction Rear", 0);
        s.saveTiff = check("TIFF file", 0);
        s.saveFrontDither = check("Save Front Dithering", 0);
        s.saveRearDither = check("Save Rear Dithering", 0);
        s.saveFrontImage = check("Save Front Image", 1);
        s.saveRearImage = check("Save Rear Image", 0);
        s.tiffFrontRotation = check("TIFF Front rotation", 0);
        s.tiffRearRotation = check("TIFF Rear rotation", 0);
        s.tiffFrontMirroring = check("TIFF Front mirroring", 0);
        s.tiffRearMirroring = check("TIFF Rear mirroring", 0);
        // The order matters when several options are stored as true, for the last one wins: with
        // Error Dither and Bitonal both true only bitonal remains.
        setOption(option("Error Dither", 1), 0);
        setOption(option("Ordered Dither", 0), 1);
        setOption(option("Random Dither", 0), 2);
        setOption(option("Average Dither", 0), 3);
        setOption(option("Bitonal", 0), 5);
        s.portIndex = storedNumber(QStringLiteral("DAV Port"), read("DAV Port", QStringLiteral("1")));
        s.baudIndex = storedNumber(QStringLiteral("DAV BaudRate"), read("DAV BaudRate", QStringLiteral("0")));
        s.firstDocTimeout = storedInRange(QStringLiteral("Timeout1"), read("Timeout1", QStringLiteral("300")), 0, 3000);
        s.amongDocsTimeout = storedInRange(QStringLiteral("Timeout2"), read("Timeout2", QStringLiteral("300")), 0, 3000);
        s.withdrawalTimeout = storedInRange(QStringLiteral("Timeout3"), read("Timeout3", QStringLiteral("300")), 0, 3000);
        s.ditherBrightness = storedInRange(QStringLiteral("Brightness"), read("Brightness", QStringLiteral("0")), -50, 50);
        s.gammaFrontText = read("Gamma Parameter Front", QStringLiteral("0.45"));
        s.gammaRearText = read("Gamma Parameter Rear", QStringLiteral("0.45"));
        s.brightnessFrontText = read("Brightness Parameter Front", QStringLiteral("0"));
        s.brightnessRearText = read("Brightness Parameter Rear", QStringLiteral("0"));
        s.drumPosition = storedInRange(QStringLiteral("Drum position"), read("Drum position", QStringLiteral("0")), 0, 120);
        return false;
    } catch (const std::exception &e) {
        logger().Warn(QStringLiteral("Scanner settings: ") + QString::fromUtf8(e.what()));
        return true;
    }
}

void frmScanner::SaveScannerSettings(const QString &section)
{
    BusyCursor busy;
    const ScannerSettings &s = m_settings;
    // The keys must stay the same as those in LoadScannerSettings; a key spelt differently would
    // make loading fall back to its default without a word.
    auto save = [&section](const char *key, const QString &value) {
        RegistrySettings::SaveSetting(AppName, section, QString::fromLatin1(key), value);
    };
    auto number = [](int value) { return QString::number(value); };
    save("Images path", s.imagesPath);
    save("Brightness", number(s.ditherBrightness));
    save("JPEG file", number(s.saveJpeg));
    save("Gamma Correction Front", number(s.gammaFront));
    save("Gamma Correction Rear", number(s.gammaRear));
    save("Brightness Correction Front", number(s.brightnessFront));
    save("Brightness Correction Rear", number(s.brightnessRear));
    save("TIFF file", number(s.saveTiff));
    save("TIFF Front rotation", number(s.tiffFrontRotation));
    save("TIFF Rear rotation", number(s.tiffRearRotation));
    save("TIFF Front mirroring", number(s.tiffFrontMirroring));
    save("TIFF Rear mirroring", number(s.tiffRearMirroring));
    save("Save Front Dithering", number(s.saveFrontDither));
    save("Save Rear Dithering", number(s.saveRearDither));
    save("Save Front Image", number(s.saveFrontImage));
    save("Save Rear Image", number(s.saveRearImage));
    save("Error Dither", TrueFalse(s.errorDither));
    save("Ordered Dither", TrueFalse(s.orderedDither));
    save("Random Dither", TrueFalse(s.randomDither));
    save("Average Dither", TrueFalse(s.averageDither));
    save("Bitonal", TrueFalse(s.bitonal));
    save("DAV Port", number(s.portIndex));
    save("DAV BaudRate", number(s.baudIndex));
    save("Gamma Parameter Front", s.gammaFrontText);
    save("Gamma Parameter Rear", s.gammaRearText);
    save("Brightness Parameter Front", s.brightnessFrontText);
    save("Brightness Parameter Rear", s.brightnessRearText);
    save("Drum position", number(s.drumPosition));
}

void frmScanner::loadSettingsOrDefaults()
{
    if (LoadScannerSettings(StartUpSection)) {
        showMessage(QString(), QStringLiteral("Cannot load settings: using defaults"), Prompter::Icon::Exclamation);
        // Wherever this section has no value for a key, the fallback written in
        // LoadScannerSettings applies.
        LoadScannerSettings(DummySection);
    }
}

void frmScanner::ApplyImageSettings()
{
    BusyCursor busy;
    const ScannerSettings &s = m_settings;
    // Both paths start from the stored folder, but a set ChqImgPath takes the place of ImagesPath.
    // The preview path keeps the stored folder.
    ImagesPath = s.imagesPath;
    PreviewPath = s.imagesPath;
    if (!gSettings.ChqImgPath.isEmpty())
        ImagesPath.clear();
    if (s.saveJpeg == 1)
        Ext = QStringLiteral(".jpg");

    m_link.SetTempPicPath(gSettings.TempPicPath);
    // From here on the values are link settings: the link remembers them and sends them again when
    // it is reopened, which the folder command above is not.
    m_link.setDitherSize(m_ditherWidth);
    m_link.setImageOutputFlags(s.imageOutputFlags());
    m_link.setTiffFlags(s.tiffFlags());
    m_link.setDitherBrightness(s.ditherBrightness);
    m_link.setDitherMethod(s.ditherMethod());

    // The gamma value is sent only when the correction is on; when it is off the link keeps the
    // former value and just the switch goes to 0.
    if (s.gammaFront == 1) {
        m_link.setGammaFrontOn(1);
        m_link.setGammaFront(leadingNumber(s.gammaFrontText));
    } else {
        m_link.setGammaFrontOn(0);
    }
    if (s.gammaRear == 1) {
        m_link.setGammaRearOn(1);
        m_link.setGammaRear(leadingNumber(s.gammaRearText));
    } else {
        m_link.setGammaRearOn(0);
    }
    // Brightness has no switch of its own on the link, so 0 is sent to turn the correction off.
    // leadingNumber also gives 0 for a text without a number.
    m_link.setBrightnessFront(s.brightnessFront == 1 ? leadingNumber(s.brightnessFrontText) : 0);
    m_link.setBrightnessRear(s.brightnessRear == 1 ? leadingNumber(s.brightnessRearText) : 0);
}
