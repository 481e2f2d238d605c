#pragma once

#include "main/KvHostInterface.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

struct KvSettings;

// The application's start: set-up of the UI binding, the window manager, the
// crash-report and analytics services and the error hooks, then the
// top-level view.
class KvAppMain {
public:
    static QCoro::Task<> main(KvHostContext context);

    // The application options both diagnostics services are started with.
    static QMap<QString, QString> serviceOptions(const KvSettings &settings);

    // Qt's fatal messages and uncaught exceptions reach the crash reporter as
    // fatal errors before the process ends. Installed once per process.
    static void installFatalErrorHooks();

    // Largest image, in megabytes of decoded pixels, that may be decoded:
    // large photos must open, decompression bombs must not.
    static constexpr int imageAllocationLimitMb = 1024;
};

// Gives the crash reporter and the analytics service the stored customer's
// identifier as their user identifier. The customer lives in the main
// key-value store; until that store is wired in here, nothing is tagged.
QCoro::Task<> kvTagCrashReporterUser();
