#pragma once

// The platform services the application reaches through small interfaces.
// The entry point installs the real implementations (in the order the host
// registered their native halves); tests install the fakes of
// platform/KvPlatformFakes.h. Every getter always returns a usable service:
// before anything is installed a quiet stand-in answers.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Platform credential store (read, write, delete a named secret).
class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the secret could not be stored (it may still be kept in
    // memory for the run; it is never written in clear).
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Opens addresses in the system browser. Callers check links with KvLinks
// before they get here.
class IUrlLauncher {
public:
    virtual ~IUrlLauncher() = default;
    virtual bool open(const QUrl &url) = 0;
};

// Native open, save and image-picker dialogs.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // `extensions` without dots ("kvs"); none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions,
                                                         QString initialFolder) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName, QStringList extensions,
                                                         QString initialFolder) = 0;
    virtual QCoro::Task<QStringList> pickImages(QString initialFolder) = 0;
};

// Network reachability: kinds of active interfaces, and a look-up of the
// configured probe host.
class IReachability {
public:
    enum class Kind { None, Wifi, Ethernet, Mobile, Vpn, Other };
    virtual ~IReachability() = default;
    virtual QList<Kind> activeInterfaces() = 0;
    virtual QCoro::Task<bool> resolves(QString host) = 0;
};

// Host name and locale of the machine.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    virtual QString hostName() = 0;
    virtual QString localeName() = 0;
};

// Displays and their sizes (logical pixels).
class IScreenInfo {
public:
    virtual ~IScreenInfo() = default;
    virtual QSizeF primaryScreenSize() = 0;
    virtual QSizeF primaryAvailableSize() = 0;
};

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() = 0;
};

// Native image compressor: HEIC to JPEG.
class IHeicConverter {
public:
    virtual ~IHeicConverter() = default;
    // Writes `target` as JPEG of the given quality (0-100); none on failure.
    virtual QCoro::Task<std::optional<QString>> toJpeg(QString source, QString target, int quality) = 0;
};

// Crash-report service. No remote service exists here: the real one writes
// JSON lines into the application's data folder.
class ICrashReporter {
public:
    virtual ~ICrashReporter() = default;
    virtual void initialize(const QMap<QString, QString> &options) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual void recordError(const QString &message, const QString &stack, bool fatal) = 0;
    virtual void setCustomKey(const QString &key, const QString &value) = 0;
    virtual void setUserIdentifier(const QString &id) = 0;
    virtual void log(const QString &line) = 0;
};

// Analytics service, same arrangement as the crash reporter.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void initialize(const QMap<QString, QString> &options) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual QCoro::Task<> logEvent(QString name, QMap<QString, QVariant> parameters) = 0;
    virtual void setUserId(const QString &id) = 0;
};

// Looping, muted network video.
class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;
    virtual QWidget *createPlayer(const QUrl &url, QWidget *parent) = 0;
};

// The desktop window manager: the one main window.
class IWindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IWindowManager() override = default;
    virtual QCoro::Task<> ensureInitialized() = 0;
    // Applies the size, centres the window and resolves once it is ready.
    virtual QCoro::Task<> waitUntilReadyToShow(QSizeF size, bool center) = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> focus() = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;
    virtual QCoro::Task<> setMinimumSize(QSizeF size) = 0;
    virtual QCoro::Task<> setResizable(bool on) = 0;
    virtual QCoro::Task<> setMinimizable(bool on) = 0;
    virtual QCoro::Task<> setMaximizable(bool on) = 0;
    virtual QCoro::Task<> maximize() = 0;
    virtual QCoro::Task<> setFullScreen(bool on) = 0;
    virtual QCoro::Task<QSizeF> size() = 0;
    // The window as a widget (for the view tree); may be null in tests.
    virtual QWidget *window() = 0;
    // While on, the user's close of the window is held back and reported by
    // closeRequested(); the application then closes it with closeWindow().
    virtual void setPreventClose(bool on) = 0;
    // Closes the window for good (the process ends with it).
    virtual void closeWindow() = 0;

Q_SIGNALS:
    // The window left the maximized state.
    void unmaximized();
    // The user closed the window while closing is held back.
    void closeRequested();
};

// The process-wide set of services.
class KvPlatform {
public:
    static ICredentialStore &credentials();
    static IUrlLauncher &urlLauncher();
    static IFileDialogs &fileDialogs();
    static IReachability &reachability();
    static IDeviceInfo &deviceInfo();
    static IScreenInfo &screenInfo();
    static IClipboard &clipboard();
    static IHeicConverter &heicConverter();
    static ICrashReporter &crashReporter();
    static IAnalytics &analytics();
    static IVideoPlayer &videoPlayer();
    static IWindowManager &windowManager();

    static void install(std::unique_ptr<ICredentialStore> s);
    static void install(std::unique_ptr<IUrlLauncher> s);
    static void install(std::unique_ptr<IFileDialogs> s);
    static void install(std::unique_ptr<IReachability> s);
    static void install(std::unique_ptr<IDeviceInfo> s);
    static void install(std::unique_ptr<IScreenInfo> s);
    static void install(std::unique_ptr<IClipboard> s);
    static void install(std::unique_ptr<IHeicConverter> s);
    static void install(std::unique_ptr<ICrashReporter> s);
    static void install(std::unique_ptr<IAnalytics> s);
    static void install(std::unique_ptr<IVideoPlayer> s);
    static void install(std::unique_ptr<IWindowManager> s);

    // Back to the quiet stand-ins (tests call it in SetUp, then install fakes).
    static void resetForTests();
};
