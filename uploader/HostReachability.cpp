/*
 * Resolves a host name, sends it a short run of ICMP echoes through a Pinger and writes the
 * outcome to the uploader's log. PerformPing drives the steps in order: open the pinger, look up
 * the address into m_destination, then echo, with each usable reply going on to GetRCode. The
 * steps return nothing; a failed opening or lookup reports through m_stop and m_statusText
 * instead. Each step catches its own std::exception and logs it under its own name. setHost must
 * come before PerformPing, because the lookup reads m_host.
 */
#include "uploader/HostReachability.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "uploader/UploaderLog.h"

#include <QMap>

#include <exception>

namespace {

void logReachabilityFailure(const std::exception &e, const QString &procedure)
{
    writeUploadErrorEntry({ 0, QStringLiteral("zarnUpload"), QString::fromUtf8(e.what()) }, procedure);
}

// Takes the address in host byte order and prints the high byte first: 0xC0A80101 becomes
// 192.168.1.1.
QString dottedAddress(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

} // namespace

HostReachability::HostReachability(Pinger &pinger, std::function<void()> yield, int echoTimeoutMs)
    : m_pinger(pinger), m_yield(std::move(yield)), m_echoTimeoutMs(echoTimeoutMs)
{
}

QString HostReachability::replyStatusText(int status)
{
    // Built once, on the first call. GetRCode compares the text of status 0 with "Success", so
    // changing that entry's wording would turn good replies into failures.
    static const QMap<int, QString> texts {
        { 0, QStringLiteral("Success") },
        { 11001, QStringLiteral("Buffer too Small") },
        { 11002, QStringLiteral("Destination Unreahable") },
        { 11003, QStringLiteral("Dest Host Not Reachable") },
        { 11004, QStringLiteral("Dest Protocol Not Reachable") },
        { 11005, QStringLiteral("Dest Port Not Reachable") },
        { 11006, QStringLiteral("No Resources Available") },
        { 11007, QStringLiteral("Bad Option") },
        { 11008, QStringLiteral("Hardware Error") },
        { 11009, QStringLiteral("Packet too Big") },
        { 11010, QStringLiteral("Reqested Timed Out") },
        { 11011, QStringLiteral("Bad Request") },
        { 11012, QStringLiteral("Bad Route") },
        { 11014, QStringLiteral("TTL Exprd Reassemb") },
        { 11015, QStringLiteral("Parameter Problem") },
        { 11016, QStringLiteral("Source Quench") },
        { 11017, QStringLiteral("Option too Big") },
        { 11018, QStringLiteral("Bad Destination") },
        { 11019, QStringLiteral("Address Deleted") },
        { 11020, QStringLiteral("S" "pec MTU Change") },
        { 11021, QStringLiteral("MTU Change") },
        { 11022, QStringLiteral("Unload") },
        { 11050, QStringLiteral("General Failure") },
    };
    return texts.value(status);
}

void HostReachability::PerformPing()
{
    try {
        m_echoData = QByteArray(EchoDataSize, ' ');
        // Clears any stop left over before the steps run, since both the lookup and the loop below
        // depend on it.
        m_stop = false;
        vbWSAStartup();
        if (!m_stop)
            vbGetHostByName();
        // A stop set by the opening or the lookup ends the loop before the first echo, and the
        // flag is reset for the next test.
        for (int echo = 0; echo < EchoCount; ++echo) {
            if (m_stop) {
                m_stop = false;
                break;
            }
            vbIcmpSendEcho();
        }
        // Reached after a failed opening too, so close() has to cope with a pinger that holds no
        // socket.
        m_pinger.close();
        // Timed-out echoes only store their text, so four unanswered echoes give one "Request
        // Timeout" line here, not four.
        WriteUploadLog(m_statusText);
    } catch (const std::exception &e) {
        m_pinger.close();
        logReachabilityFailure(e, QStringLiteral("PerformPing"));
    }
}

void HostReachability::vbWSAStartup()
{
    try {
        int error = 0;
        if (!m_pinger.open(&error)) {
            m_statusText = QStringLiteral("WSock32.dll is Not responding!");
            m_stop = true;
        }
    } catch (const std::exception &e) {
        m_stop = true;
        logReachabilityFailure(e, QStringLiteral("vbWSAStartup"));
    }
}

void HostReachability::vbGetHostByName()
{
    try {
        int error = 0;
        quint32 address = 0;
        if (!m_pinger.resolve(m_host, &address, &error)) {
            m_statusText = QStringLiteral("Winsock Error ") + QString::number(error);
            m_stop = true;
            return;
        }
        m_destination = address;
    } catch (const std::exception &e) {
        logReachabilityFailure(e, QStringLiteral("vbGetHostByName"));
    }
}

void HostReachability::vbIcmpSendEcho()
{
    try {
        // The callback is optional; calling an empty std::function would throw.
        if (m_yield)
            m_yield();
        const Pinger::EchoReply reply
            = m_pinger.echo(m_destination, m_echoData, EchoTimeToLive, m_echoTimeoutMs);
        if (!reply.replied) {
            m_statusText = QStringLiteral("Request Timeout");
            return;
        }
        // The reply after an error reply is passed over once.
        if (m_failure) {
            // A time-out returns before this point and leaves the flag set. If echo 1 brings an
            // error, echo 2 times out and echo 3 is answered, then echo 3 is the one passed over
            // and echo 4 is logged.
            m_failure = false;
            return;
        }
        GetRCode(reply);
    } catch (const std::exception &e) {
        logReachabilityFailure(e, QStringLiteral("vbIcmpSendEcho"));
    }
}

void HostReachability::GetRCode(const Pinger::EchoReply &reply)
{
    try {
        const QString text = replyStatusText(reply.status);
        if (m_yield)
            m_yield();
        // Any text but that of status 0 counts as a failure, and so does the empty text of a
        // status missing from the table.
        if (text != QLatin1String("Success")) {
            m_failure = true;
            WriteUploadLog(text);
            return;
        }
        WriteUploadLog(QStringLiteral(" Reply from ") + dottedAddress(reply.address) + QStringLiteral(": Bytes = ")
                       + QString::number(reply.dataSize) + QStringLiteral(" RTT = ")
                       + QString::number(reply.roundTripMs) + QStringLiteral("ms TTL = ")
                       + QString::number(reply.timeToLive));
    } catch (const std::exception &e) {
        logReachabilityFailure(e, QStringLiteral("GetRCode"));
    }
}
