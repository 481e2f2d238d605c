#pragma once

#include <memory>
#include <string>

// A loopback listener that never answers, for time-out tests.
//
// AcceptsButNeverAnswers: connections complete and whatever the client sends
// is read and dropped, but no reply ever comes (a receive time-out).
// NeverAccepts: the listen queue is kept full, so a new connection attempt
// hangs before it is established (a connect time-out).
class StalledListener {
public:
    enum class Mode { AcceptsButNeverAnswers, NeverAccepts };
    explicit StalledListener(Mode mode);
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    bool isListening() const;
    int port() const;
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
