#include "FakeLab.h"

#include <httplib.h>

#include <thread>

struct FakeLab::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

FakeLab::FakeLab() : d(std::make_unique<Impl>()) {}

FakeLab::~FakeLab() { stop(); }

bool FakeLab::start(int port)
{
    d->server.Get("/health", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (d->port <= 0)
        return false;
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    return true;
}

void FakeLab::stop()
{
    if (d->thread.joinable()) {
        d->server.stop();
        d->thread.join();
    }
}

int FakeLab::port() const { return d->port; }

std::string FakeLab::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d->port); }
