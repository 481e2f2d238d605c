#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The HTTP client of the photo upload: one multipart/form-data POST, sent
// from a worker thread with libcurl so that a large file streams at the
// speed of the connection (it is read in large blocks, its length fixed
// before the first byte goes out) while the calling thread only hears of the
// progress.
//
// Bounds, under the transport policy of `KvCurl.h`: `connectTimeoutMs`
// until the connection is up (its TLS handshake included), then
// `receiveTimeoutMs` for the peer's silence until the request can begin.
// While the request is on its way there is no
// send time-out: a link that keeps moving sends the whole file at any speed.
// What the peer has taken is read from the socket (not what was handed to
// it, which runs ahead by the kernel's send buffer), and only a peer that has
// taken none of the request for `stallTimeoutMs` ends it, as a connection
// failure. Once the peer has taken the whole request, `receiveTimeoutMs` for
// each silence of its answer and `totalTimeoutMs` for the whole answer (an
// answer that begins before the request was taken whole starts that
// deadline). An error status that comes while the request is still on its
// way has `receiveTimeoutMs` from its status line to end, however it
// trickles; then the upload ends with that status. A redirect (within the
// transport policy) is no answer: its own headers and body, and whatever
// comes before the request goes again, have `receiveTimeoutMs` from its
// status line (past it the upload ends as a receive time-out), and the
// request sent again is judged from its start, as one request. Every
// transfer still running when the application quits is ended.
class KvMultipartUpload {
public:
    struct Request {
        QString url;
        // Text fields, sent first, in this order.
        QList<QPair<QByteArray, QByteArray>> fields;
        // The file part "file" after them; none when the path is empty.
        QString filePath;
        QString fileName;
        QString contentType;
        int connectTimeoutMs = 12000;
        int receiveTimeoutMs = 10000;
        int totalTimeoutMs = 120000;
        int stallTimeoutMs = 60000;
    };

    struct Result {
        enum class Failure { None, ConnectTimeout, ReceiveTimeout, Transport };
        Failure failure = Failure::None;
        // For Transport: a short name of the kind of failure and the
        // client's own words.
        QString errorKind;
        QString errorText;
        // For the time-outs: the bound that ended the transfer.
        int timeoutMs = 0;
        int httpStatus = 0;
        QByteArray body;
        QString contentType;
    };

    // Bytes of the request body the peer has taken so far (acknowledged, as
    // the socket tells, not merely handed to it) and in all (sizes known
    // before sending). After a redirect the request is sent again and the
    // count starts over. Called on the calling thread, in order; never after
    // the task has finished. sent == total only in the last call, and only
    // when the peer took the whole body and answered with a success: after
    // any other end the last call tells what the peer had taken.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static QCoro::Task<Result> send(Request request, Progress progress);
};
