/*
 * Runs FakeLab as a command-line server: it reads the options, starts the lab, prints its address
 * and sleeps until SIGINT or SIGTERM asks it to stop. Unknown arguments, and options whose value
 * is absent, are skipped without a message.
 */
#include "FakeLab.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv)
{
    int port = 0;
    FakeLab::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataDir = argv[++i];
        else if (std::strcmp(argv[i], "--uploads") == 0 && i + 1 < argc)
            options.uploadDir = argv[++i];
        else if (std::strcmp(argv[i], "--any-token") == 0)
            options.checkTokens = false;
        else if (std::strcmp(argv[i], "--update") == 0 && i + 1 < argc)
            options.updateOffer = argv[++i];
    }
    // Signals are blocked before the server threads start, so sigwait below
    // receives them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    FakeLab lab(options);
    if (!lab.start(port)) {
        std::fprintf(stderr, "fakelab: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("fakelab listening on %s\n", lab.baseUrl().c_str());
    // Output to a pipe is buffered, so without the flush a program waiting for the address would
    // not see it while the server runs.
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    lab.stop();
    return 0;
}
