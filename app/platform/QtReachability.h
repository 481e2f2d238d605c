#pragma once

#include "platform/KvPlatform.h"

// Reachability from the machine's own view: the kinds of interfaces that are
// up (loopback aside), and whether a host name resolves.
class QtReachability : public IReachability {
public:
    // {Kind::None} when no interface but the loopback is up.
    QList<Kind> activeInterfaces() override;
    // False for an empty name, a failed look-up, or no answer within
    // `lookupTimeoutMs`.
    QCoro::Task<bool> resolves(QString host) override;

    int lookupTimeoutMs = 10000;
};
