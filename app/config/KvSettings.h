#pragma once

#include <QProcessEnvironment>
#include <QString>

// The application's settings: built-in defaults, then the JSON file in the
// user's configuration folder, then KELVORA_* environment variables.
struct KvSettings {
    // Backend root address; requests go to <backendRoot>/api/<endpoint>.
    QString backendRoot = QStringLiteral("https://api.kelvora-lab.example");
    // Host of the catalogue images (absolute base address).
    QString imageHost = QStringLiteral("https://img.kelvora-lab.example");
    // The lab's web site (external login pages, web shop).
    QString webSiteHost = QStringLiteral("https://www.kelvora-lab.example");
    // Application credentials of the "auth" call. No real value is built in.
    QString clientId;
    QString clientSecret;
    // Key of the exported project archives: 32 ASCII characters whose UTF-8
    // bytes are the AES-256 key. Installations that share it can exchange
    // archives.
    QString archiveKey = QStringLiteral("KvStudio-archive-key-0000000000!");

    // Crash-report and analytics options.
    bool crashReportingEnabled = true;
    QString crashApiKey;
    QString crashAppId;
    QString crashMessagingSenderId;
    QString crashProjectId;
    QString crashStorageBucket;
    QString crashBundleId = QStringLiteral("com.kelvora.studio");

    // Host whose resolution tells whether the network is usable; empty means
    // the backend's own host.
    QString reachabilityProbeHost;
    // Overrides the user's Documents folder (tests never touch the real one).
    QString documentsFolder;
    // Where the photo picker opens (empty: the user's Pictures folder).
    QString picturesFolder;
    // Scales every fixed wait of the application (0 in tests).
    double waitScale = 1.0;
    // Photo upload time-outs.
    int uploadConnectTimeoutMs = 12000;
    int uploadReceiveTimeoutMs = 10000;
    // A request to the lab whose answer stays silent this long has failed
    // ("request_timeout_ms", KELVORA_REQUEST_TIMEOUT_MS).
    int requestTimeoutMs = 60000;
    // A request to the lab that has not ended this long after it began has
    // failed, however steadily its answer trickles in
    // ("request_total_timeout_ms", KELVORA_REQUEST_TOTAL_TIMEOUT_MS).
    int requestTotalTimeoutMs = 120000;
    // Every time-out above is a whole number of milliseconds above 0: a
    // setting of 0 or less is refused at load, like any value that is not
    // valid.

    // Where the settings file lives by default.
    static QString defaultFilePath();

    // Defaults, then `filePath` (when it exists), then the environment.
    // Throws KvError when the file cannot be read or a value is not valid
    // (for instance plain http to a host that is not the loopback).
    static KvSettings load(const QString &filePath, const QProcessEnvironment &env);
    static KvSettings loadDefault();

    // The process-wide settings.
    static const KvSettings &current();
    static void setCurrent(const KvSettings &settings);
    static void resetForTests();

    // The host that reachability checks resolve.
    QString probeHost() const;
    // Documents folder of the user, or the override.
    QString documentsPath() const;
};
