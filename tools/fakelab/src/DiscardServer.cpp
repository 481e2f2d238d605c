/*
 * Runs one background thread that accepts loopback TCP connections and serves each to its end
 * before taking the next. The constructor binds a port picked by the system and starts the thread.
 * The destructor clears the running flag, which both the accept loop and the connection being
 * served check between short polls, and then joins. The thread writes the counters and the
 * accessors read them from outside, so they are atomics.
 */
#include "DiscardServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kReceiveBuffer = 8 << 20;
constexpr size_t kBlock = 1 << 20;
// Once the bytes held without a blank line pass this size, the connection is given up.
constexpr size_t kMaxHeader = 64 * 1024;

// Loops because send() may take only part of the text. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE, which would end the process.
bool sendAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string lowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The value of a header in a block of header lines, lowerCase-cased; empty when
// absent.
std::string headerValue(const std::string &headers, const std::string &name)
{
    // The value comes back in lower case too, so "100-Continue" compares equal to "100-continue";
    // `name` must be given in lower case.
    const std::string all = lowerCase(headers);
    // The leading line break ties the name to the start of a line, so "length" is not found inside
    // "content-length". The request line comes first, so the first header has a break before it as
    // well.
    const std::string key = "\r\n" + name + ":";
    const size_t at = all.find(key);
    if (at == std::string::npos)
        return {};
    size_t from = at + key.size();
    const size_t end = all.find("\r\n", from);
    while (from < end && (all[from] == ' ' || all[from] == '\t'))
        ++from;
    return all.substr(from, end - from);
}

} // namespace

struct DiscardServer::Impl {
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> lastBody{0};
    std::thread thread;

    // Waits up to 50 ms for `fd` to be readable; false when stopping.
    bool waitReadable(int fd)
    {
        while (running) {
            // A timeout (r == 0) only goes round the loop to look at `running` again. A closed
            // peer also counts as readable, and the recv() that follows then returns 0.
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0)
                return true;
            if (r < 0)
                return false;
        }
        return false;
    }

    void serve(int fd)
    {
        std::vector<char> block(kBlock);
        // Bytes received but not yet used; it carries the start of a following request from one
        // round to the next.
        std::string head;
        for (;;) {
            // Header block, up to the blank line.
            size_t end = std::string::npos;
            while ((end = head.find("\r\n\r\n")) == std::string::npos) {
                if (head.size() > kMaxHeader || !waitReadable(fd))
                    return;
                const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
                if (n <= 0)
                    return;
                head.append(block.data(), size_t(n));
            }
            // Keeps the line break of the last header, which headerValue needs to find the end of
            // that value.
            const std::string headers = head.substr(0, end + 2);
            // A missing header gives an empty text, which strtoull reads as 0: no body.
            uint64_t remaining = std::strtoull(headerValue(headers, "content-length").c_str(), nullptr, 10);
            const uint64_t body = remaining;
            // Body bytes that arrived together with the headers. With a length of 10 and 16 bytes
            // after the blank line, 10 belong to this body and the other 6 go to `rest` as the
            // next request.
            const uint64_t already = std::min<uint64_t>(remaining, head.size() - (end + 4));
            std::string rest = head.substr(size_t(end + 4 + already));
            remaining -= already;
            // A client that sent this header may hold its body back until the interim answer
            // comes, so it goes out before the body is read.
            if (headerValue(headers, "expect") == "100-continue" && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
                return;
            while (remaining > 0) {
                if (!waitReadable(fd))
                    return;
                // Never asks for more than this body still lacks, so a following request stays in
                // the socket.
                const ssize_t n = ::recv(fd, block.data(), size_t(std::min<uint64_t>(remaining, block.size())), 0);
                if (n <= 0)
                    return;
                remaining -= uint64_t(n);
            }
            // Both counters are set before the reply goes out, so a client that has its answer
            // already finds its request counted.
            lastBody = body;
            ++requests;
            const std::string reply = "{\"code\": 200, \"id\": 1}";
            const bool close = headerValue(headers, "connection") == "close";
            if (!sendAll(fd,
                         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + std::to_string(reply.size()) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n"
                             + reply)
                || close)
                return;
            head = rest;
        }
    }
};

DiscardServer::DiscardServer() : d(std::make_unique<Impl>())
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Set before listen(): accepted sockets inherit it, and the window the
    // client sees is sized from it.
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // The port stays 0, which lets the system choose a free one; getsockname() then reads back
    // which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    d->listenFd = fd;
    d->port = ntohs(addr.sin_port);
    // Must be set before the thread starts, or its loop could end at once.
    d->running = true;
    d->thread = std::thread([this] {
        while (d->running) {
            if (!d->waitReadable(d->listenFd))
                continue;
            const int c = ::accept4(d->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            d->serve(c);
            ::close(c);
        }
    });
}

DiscardServer::~DiscardServer()
{
    // The listening socket is closed only after the join, because the thread polls it until then.
    d->running = false;
    if (d->thread.joinable())
        d->thread.join();
    if (d->listenFd >= 0)
        ::close(d->listenFd);
}

bool DiscardServer::isListening() const
{
    return d->listenFd >= 0;
}

int DiscardServer::port() const
{
    return d->port;
}

std::string DiscardServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->port);
}

uint64_t DiscardServer::requests() const
{
    return d->requests;
}

uint64_t DiscardServer::lastBodyBytes() const
{
    return d->lastBody;
}
