#include "StalledListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

struct StalledListener::Impl {
    int listenFd = -1;
    int fillerFd = -1;
    int port = 0;
    std::atomic<bool> running{false};
    std::thread thread;
    // Touched by the thread alone while it runs, and by the destructor only after the join, so it
    // needs no lock.
    std::vector<int> accepted;
};

namespace {

int loopbackListener(int backlog, int *portOut)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Binding to port 0 lets the kernel pick a free port; getsockname then writes that choice back
    // into addr.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *portOut = ntohs(addr.sin_port);
    return fd;
}

} // namespace

StalledListener::StalledListener(Mode mode) : d(std::make_unique<Impl>())
{
    if (mode == Mode::NeverAccepts) {
        // With a backlog of 0 the kernel queues one connection; once that one
        // is taken by our own filler, further handshakes are not answered.
        d->listenFd = loopbackListener(0, &d->port);
        if (d->listenFd < 0)
            return;
        d->fillerFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(d->port));
        if (::connect(d->fillerFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(d->fillerFd);
            d->fillerFd = -1;
        }
        return;
    }
    d->listenFd = loopbackListener(16, &d->port);
    if (d->listenFd < 0)
        return;
    // Set before the thread starts, or its loop could see false and end at once.
    d->running = true;
    d->thread = std::thread([this] {
        std::vector<pollfd> fds;
        char buffer[65536];
        while (d->running) {
            fds.clear();
            fds.push_back({d->listenFd, POLLIN, 0});
            for (int fd : d->accepted)
                fds.push_back({fd, POLLIN, 0});
            // The 50 ms timeout bounds how long the destructor waits for the loop to notice that
            // running was cleared.
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(d->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0)
                    d->accepted.push_back(c);
            }
            // fds is a snapshot: a connection accepted just above is first polled on the next
            // pass, and erasing from accepted does not disturb this loop.
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                // Reading keeps the client's sends from blocking on full buffers; 0 means the peer
                // closed.
                if (::read(fds[i].fd, buffer, sizeof buffer) <= 0) {
                    ::close(fds[i].fd);
                    std::erase(d->accepted, fds[i].fd);
                }
            }
        }
    });
}

StalledListener::~StalledListener()
{
    d->running = false;
    if (d->thread.joinable())
        d->thread.join();
    for (int fd : d->accepted)
        ::close(fd);
    if (d->fillerFd >= 0)
        ::close(d->fillerFd);
    if (d->listenFd >= 0)
        ::close(d->listenFd);
}

bool StalledListener::isListening() const
{
    return d->listenFd >= 0;
}
int StalledListener::port() const
{
    return d->port;
}
std::string StalledListener::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->port);
}
