#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A loopback HTTP server that reads every request body in large blocks and
// throws it away, then answers an upload as the lab does ({"code": 200,
// "id": 1}). Nothing is parsed, hashed or stored, and its receive buffer is
// large, so an upload into it measures the client alone. One connection at a
// time; Expect: 100-continue is answered.
class DiscardServer {
public:
    DiscardServer();
    ~DiscardServer();
    DiscardServer(const DiscardServer &) = delete;
    DiscardServer &operator=(const DiscardServer &) = delete;

    bool isListening() const;
    int port() const;
    std::string baseUrl() const;

    // Requests answered so far, and the body bytes of the last one.
    uint64_t requests() const;
    uint64_t lastBodyBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
