#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The HTTP client of the JSON requests and of the pictures: one POST or GET,
// run by libcurl on a network thread of its own (connections are kept and
// reused across requests, at most six to one host at once; a request beyond
// them waits for its turn) under the transport policy of `KvCurl.h`, with
// every bound enforced there, where the bytes are read, and counted from
// the moment the request has its connection:
// - silence: the request fails once nothing was sent or received for
//   `idleTimeoutMs` (connecting included);
// - total: it fails once it has run for `totalTimeoutMs`, however steadily
//   the answer trickles in;
// - size: it stops reading the moment the body would pass `maxReplyBytes`
//   (or announces more), so memory never grows past the bound whatever the
//   server's speed; the reply is refused as too large.
// The calling thread only awaits the outcome. A request whose awaiting task
// is destroyed is dropped at once.
class KvHttpPost {
public:
    enum class Method { Post, Get };

    struct Request {
        QString url;
        Method method = Method::Post;
        // Only for a POST.
        QByteArray body;
        QByteArray contentType;
        int idleTimeoutMs = 60000;
        int totalTimeoutMs = 120000;
        qint64 maxReplyBytes = 32LL * 1024 * 1024;
    };

    struct Result {
        // No whole answer: the connection failed, was cut, or a time-out
        // ended it. `httpStatus` still holds the status when one came.
        bool failed = false;
        bool timedOut = false;
        bool tooLarge = false;
        // The client's own words, for the log.
        QString errorText;
        int httpStatus = 0;
        // Decompressed; empty unless the answer came whole.
        QByteArray body;
        QString contentType;
    };

    // Named for what it mostly carries; a GET too, by `Request::method`.
    static QCoro::Task<Result> post(Request request);

    // Closes the connections kept for reuse once no request runs, so that a
    // server (a test's lab) can stop at once. Waits a short while at most.
    static void closeIdleConnections();
};
