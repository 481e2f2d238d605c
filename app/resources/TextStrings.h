#pragma once

#include <QString>

// The application's version texts, fixed for the run.
class TextStrings {
public:
    // The client version, also sent to the backend as "client_version".
    static const QString &clientVersion();
    // Release number of this build.
    static constexpr int releaseNumber = 1;

    // The short text: "Versione 1.1.15" (ends the window title).
    static const QString &fullVersionAPP();
    // The long text: "Realese: 1 - Versione 1.1.15" (log records, crash
    // reports, support mail, the header's version dialog).
    static const QString &versionString();
};
