#pragma once

#include <csignal>

#include <sys/resource.h>

// A full disk as every user meets it, root included (root ignores
// permission bits, not this limit): while it stands, a write that would take
// a file of this process beyond `bytes` fails with EFBIG. Process-wide: it
// also holds on the workers.
class KvFileSizeLimit {
public:
    explicit KvFileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~KvFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    KvFileSizeLimit(const KvFileSizeLimit &) = delete;
    KvFileSizeLimit &operator=(const KvFileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};
