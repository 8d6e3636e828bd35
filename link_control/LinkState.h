#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>
#include <openssl/x509.h>

#include <array>
#include <cstdio>

// The label and last status of the request in flight.
struct RequestContext
{
    QByteArray label;      // "Request " + object URL, at most 511 characters
    qint32 lastStatus = 0; // 31 request sent, 100 request complete
    QString statusText;
    bool complete = false;
};

// The connection state belongs to the loaded library, not to one object: a
// program holds one link of each kind at a time, and a link left open stays
// usable by the next object of the same class.
struct LinkState
{
    static constexpr int ReplySize = 3000;

    CURL *internet = nullptr; // the session: its connection cache is the connection
    bool connected = false;   // host and port fixed by Open
    bool requestOpen = false; // a request has been prepared
    QByteArray hostUrl;       // "https://host:port"
    curl_slist *headers = nullptr;

    X509 *selectedCert = nullptr;
    bool storeOpen = false;

    std::FILE *uploadFile = nullptr;

    std::array<char, ReplySize> reply {};
    // curl's own words on the last failed exchange ("SSL certificate
    // problem: ..."), for ErrorDesc.
    std::array<char, CURL_ERROR_SIZE> failureText {};

    qint32 connectTimeout = 0;
    qint32 sendTimeout = 0;
    qint32 receiveTimeout = 0;
    qint32 connectRetry = 0;
    qint32 dataSendTimeout = 0;
    qint32 dataReceiveTimeout = 0;

    // The stall limit of the current request: no byte moving for this long
    // ends the exchange.
    qint32 stallLimitMs = 0;

    qint32 lastResult = 0;
    bool callbackRegistered = false;
    RequestContext context;

    QString replyText() const;
    void clearReply() { reply.fill(0); }
};

LinkState &linkState();
