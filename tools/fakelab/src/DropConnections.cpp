/*
 * Walks the process's own descriptors through /proc/self/fd and shuts down the sockets whose local
 * IPv4 address and port match. Descriptors that are not sockets fail getsockname() and are passed
 * over. Using shutdown() instead of close() ends blocked reads while each descriptor stays with
 * its owner.
 */
#include "DropConnections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>

void dropAcceptedConnections(const std::string &address, int port)
{
    in_addr wanted{};
    if (inet_pton(AF_INET, address.c_str(), &wanted) != 1)
        return;
    std::error_code ec;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0 && local.sin_family == AF_INET
            && local.sin_addr.s_addr == wanted.s_addr && ntohs(local.sin_port) == port)
            shutdown(fd, SHUT_RDWR);
    }
}
