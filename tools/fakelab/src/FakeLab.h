#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The lab's REST contract on 127.0.0.1.
class FakeLab {
public:
    FakeLab();
    ~FakeLab();
    // Binds 127.0.0.1 on `port` (0: a free port the system chooses).
    bool start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
