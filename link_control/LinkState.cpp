/*
 * Holds the library's one link state, built on the first linkState() call with starting time-outs
 * that depend on the build, and reads its reply buffer as text.
 */
#include "link_control/LinkState.h"

#include <cstring>

QString LinkState::replyText() const
{
    // A reply that fills all 3000 bytes has no zero; the whole buffer is then the text.
    const void *zero = std::memchr(reply.data(), 0, reply.size());
    const qsizetype length = zero ? static_cast<const char *>(zero) - reply.data() : qsizetype(reply.size());
    return QString::fromLatin1(reply.data(), length);
}

namespace {
LinkState makeInitialState()
{
    LinkState state;
#ifdef ZARN_LINK_CORVANE
    const qint32 initial = 5000;
    state.dataSendTimeout = initial;
    state.dataReceiveTimeout = initial;
#else
    const qint32 initial = 0;
#endif
    state.connectTimeout = initial;
    state.sendTimeout = initial;
    state.receiveTimeout = initial;
    state.connectRetry = initial;
    return state;
}
} // namespace

LinkState &linkState()
{
    static LinkState state = makeInitialState();
    return state;
}
