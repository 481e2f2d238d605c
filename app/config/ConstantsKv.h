#pragma once

#include <QString>

// Process-wide flags read by several parts of the application.
class ConstantsKv {
public:
    // Always set by the entry point; every crash-report and analytics call is
    // made only while it is set.
    static inline bool crashReportingEnabled = false;
    // Set at launch until the start sequence ends.
    static inline bool isFirstStart = true;
    static inline bool userIsLogged = false;
    // Set once the application token has been renewed in this run.
    static inline bool tokenRefreshed = false;

    // Documents root of the working folders with a trailing "/"; empty
    // until the root is created, cleared when the start-up deletes it.
    static inline QString PathDocumentsStorage;

    static void resetForTests()
    {
        PathDocumentsStorage.clear();
        crashReportingEnabled = true;
        isFirstStart = true;
        userIsLogged = false;
        tokenRefreshed = false;
    }
};
