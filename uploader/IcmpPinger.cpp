/*
 * Sends ICMP echoes over IPv4 and waits for the matching answer, an ICMP error or the end of the
 * time-out. open() must succeed before echo() can send, while resolve() needs no socket and
 * close() may be repeated. Each echo takes the next number from m_sequence and then polls: errors
 * are read by readErrorQueue, answers by readReply, which turns away packets with another number.
 * Addresses cross the interface in host byte order and are converted where they enter or leave the
 * socket structures.
 */
#include "uploader/IcmpPinger.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int StatusSuccess = 0;
constexpr int StatusNetUnreachable = 11002;
constexpr int StatusHostUnreachable = 11003;
constexpr int StatusProtocolUnreachable = 11004;
constexpr int StatusPortUnreachable = 11005;
constexpr int StatusTtlExpiredTransit = 11013;
constexpr int StatusParameterProblem = 11015;
constexpr int StatusSourceQuench = 11016;
constexpr int StatusGeneralFailure = 11050;

// Translates an ICMP error's type and code to the status numbers that Pinger reports. The code is
// looked at only for "destination unreachable"; for the other types the type alone decides.
int statusOfIcmpError(int type, int code)
{
    if (type == ICMP_DEST_UNREACH) {
        switch (code) {
        case ICMP_NET_UNREACH: return StatusNetUnreachable;
        case ICMP_HOST_UNREACH: return StatusHostUnreachable;
        case ICMP_PROT_UNREACH: return StatusProtocolUnreachable;
        case ICMP_PORT_UNREACH: return StatusPortUnreachable;
        // The remaining codes, such as ICMP_FRAG_NEEDED, are reported as an unreachable host.
        default: return StatusHostUnreachable;
        }
    }
    if (type == ICMP_TIME_EXCEEDED)
        return StatusTtlExpiredTransit;
    if (type == ICMP_PARAMETERPROB)
        return StatusParameterProblem;
    if (type == ICMP_SOURCE_QUENCH)
        return StatusSourceQuench;
    return StatusGeneralFailure;
}

// The resolver's failures as the numbers the operators' log has always shown.
int resolverErrorNumber(int code)
{
    // These numbers overlap with the echo statuses but mean something else: 11002 here is a
    // temporary lookup failure, there an unreachable network. Keep the two sets apart.
    switch (code) {
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
    // The resolver's codes are negative in glibc, so the sign is dropped: -8 is reported as 8.
    default: return code < 0 ? -code : code;
    }
}

} // namespace

IcmpPinger::~IcmpPinger()
{
    close();
}

bool IcmpPinger::open(int *error)
{
    // Drops a socket from an earlier open(), which would otherwise leak when m_socket is
    // overwritten.
    close();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_socket < 0) {
        if (error)
            *error = errno;
        return false;
    }
    // IP_RECVERR puts ICMP errors on the queue that readErrorQueue reads; IP_RECVTTL attaches the
    // time to live that readReply looks for.
    const int on = 1;
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    return true;
}

void IcmpPinger::close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        // -1 marks "no socket", which makes a second close() do nothing and lets echo() return at
        // once.
        m_socket = -1;
    }
}

bool IcmpPinger::resolve(const QString &host, quint32 *address, int *error)
{
    addrinfo hints {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        if (error)
            *error = resolverErrorNumber(rc != 0 ? rc : EAI_NONAME);
        return false;
    }
    *address = ntohl(reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

Pinger::EchoReply IcmpPinger::echo(quint32 address, const QByteArray &data, int timeToLive, int timeoutMs)
{
    EchoReply reply;
    // Without a socket the result looks the same as a time-out: replied stays false.
    if (m_socket < 0)
        return reply;
    ::setsockopt(m_socket, IPPROTO_IP, IP_TTL, &timeToLive, sizeof timeToLive);

    // The number wraps from 65535 to 0, which does no harm because readReply compares it in the
    // same 16 bits.
    const quint16 sequence = ++m_sequence;
    // The zeroed header is 8 bytes; with the 32 bytes of data that HostReachability passes, the
    // packet is 40 bytes long.
    QByteArray packet(sizeof(icmphdr), '\0');
    auto *header = reinterpret_cast<icmphdr *>(packet.data());
    header->type = ICMP_ECHO;
    header->un.echo.sequence = htons(sequence);
    packet += data;

    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    QElapsedTimer elapsed;
    elapsed.start();
    if (::sendto(m_socket, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&target),
                 sizeof target)
        < 0) {
        // A send that fails locally counts as a reply, so that the caller sees its status and not
        // a time-out. The address is the target's own, as no other machine has answered.
        reply.replied = true;
        reply.address = address;
        reply.status = errno == ENETUNREACH ? StatusNetUnreachable
            : errno == EHOSTUNREACH          ? StatusHostUnreachable
                                             : StatusGeneralFailure;
        return reply;
    }

    // The wait is worked out anew on each round, so a signal or a stray packet does not lengthen
    // it: with 2700 ms allowed and a late answer arriving at 1000 ms, the next poll waits 1700 ms
    // at most.
    while (elapsed.elapsed() < timeoutMs) {
        pollfd waiting { m_socket, POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, int(timeoutMs - elapsed.elapsed()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        // poll() reports POLLERR without being asked for it, which is why only POLLIN is requested
        // above.
        if ((waiting.revents & POLLERR) && readErrorQueue(&reply))
            return reply;
        if ((waiting.revents & POLLIN) && readReply(sequence, &reply)) {
            reply.roundTripMs = int(elapsed.elapsed());
            return reply;
        }
    }
    return EchoReply {};
}

bool IcmpPinger::readErrorQueue(EchoReply *reply)
{
    char buffer[576];
    char control[512];
    sockaddr_in from {};
    iovec part { buffer, sizeof buffer };
    msghdr message {};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_DONTWAIT makes an empty queue return false at once; a blocking read here could outlast
    // the time-out that echo() keeps.
    if (::recvmsg(m_socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr *item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error {};
        // Copied out, not read in place, so that nothing depends on how the control data is
        // aligned.
        std::memcpy(&error, CMSG_DATA(item), sizeof error);
        reply->replied = true;
        // Only an error that came in an ICMP message has a type and code to translate; one from
        // another origin, such as the local system, becomes a general failure.
        reply->status = error.ee_origin == SO_EE_ORIGIN_ICMP ? statusOfIcmpError(error.ee_type, error.ee_code)
                                                             : StatusGeneralFailure;
        sockaddr_in offender {};
        // SO_EE_OFFENDER points just past the structure it is given, so it needs the one in the
        // control buffer; past the local copy no address follows.
        std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err *>(CMSG_DATA(item))),
                    sizeof offender);
        reply->address = ntohl(offender.sin_addr.s_addr);
        return true;
    }
    return false;
}

bool IcmpPinger::readReply(quint16 sequence, EchoReply *reply)
{
    char buffer[1024];
    char control[256];
    sockaddr_in from {};
    iovec part { buffer, sizeof buffer };
    msghdr message {};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(m_socket, &message, MSG_DONTWAIT);
    // Covers a failed read (-1) as well as a packet too short to hold a header.
    if (got < ssize_t(sizeof(icmphdr)))
        return false;
    icmphdr header {};
    std::memcpy(&header, buffer, sizeof header);
    // An answer to an earlier echo that came too late is not this one's.
    if (header.type != ICMP_ECHOREPLY || ntohs(header.un.echo.sequence) != sequence)
        return false;
    reply->replied = true;
    reply->status = StatusSuccess;
    reply->address = ntohl(from.sin_addr.s_addr);
    // The header is not counted: 40 bytes received give a data size of 32.
    reply->dataSize = int(got - ssize_t(sizeof header));
    // The time to live comes as control data, not in the packet; if it is absent, timeToLive keeps
    // its 0.
    for (cmsghdr *item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL) {
            int ttl = 0;
            std::memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
            reply->timeToLive = ttl;
        }
    }
    return true;
}
