/*
 * Holds one slot per platform service for the whole process and hands the services out by
 * reference. A getter passes its slot to get(), which fills it with a fake when it is empty, so
 * callers need no null check. The install() overloads replace what a slot holds, and
 * resetForTests() empties them all. Nothing here takes a lock, so first use and replacement must
 * not overlap between threads.
 */
#include "platform/KvPlatform.h"

#include "platform/KvPlatformFakes.h"

namespace {

// An empty slot is a normal state: its getter builds a fake on the next call.
struct Services {
    std::unique_ptr<ICredentialStore> credentials;
    std::unique_ptr<IUrlLauncher> urlLauncher;
    std::unique_ptr<IFileDialogs> fileDialogs;
    std::unique_ptr<IReachability> reachability;
    std::unique_ptr<IDeviceInfo> deviceInfo;
    std::unique_ptr<IScreenInfo> screenInfo;
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<IHeicConverter> heicConverter;
    std::unique_ptr<ICrashReporter> crashReporter;
    std::unique_ptr<IAnalytics> analytics;
    std::unique_ptr<IVideoPlayer> videoPlayer;
    std::unique_ptr<IWindowManager> windowManager;
};

Services &services()
{
    // Built on the first call, so code that runs while other static objects are being set up can
    // already use it.
    static Services s;
    return s;
}

// Until a real service or a test fake is installed, the fakes stand in: they
// keep everything in memory and touch nothing outside the process.
template <class Fake, class Iface> Iface &get(std::unique_ptr<Iface> &slot)
{
    if (!slot)
        slot = std::make_unique<Fake>();
    // The reference is good only until this slot is installed over or reset; a caller that keeps
    // it longer would use a destroyed object.
    return *slot;
}

} // namespace

ICredentialStore &KvPlatform::credentials()
{
    return get<FakeCredentialStore>(services().credentials);
}
IUrlLauncher &KvPlatform::urlLauncher()
{
    return get<FakeUrlLauncher>(services().urlLauncher);
}
IFileDialogs &KvPlatform::fileDialogs()
{
    return get<FakeFileDialogs>(services().fileDialogs);
}
IReachability &KvPlatform::reachability()
{
    return get<FakeReachability>(services().reachability);
}
IDeviceInfo &KvPlatform::deviceInfo()
{
    return get<FakeDeviceInfo>(services().deviceInfo);
}
IScreenInfo &KvPlatform::screenInfo()
{
    return get<FakeScreenInfo>(services().screenInfo);
}
IClipboard &KvPlatform::clipboard()
{
    return get<FakeClipboard>(services().clipboard);
}
IHeicConverter &KvPlatform::heicConverter()
{
    return get<FakeHeicConverter>(services().heicConverter);
}
ICrashReporter &KvPlatform::crashReporter()
{
    return get<FakeCrashReporter>(services().crashReporter);
}
IAnalytics &KvPlatform::analytics()
{
    return get<FakeAnalytics>(services().analytics);
}
IVideoPlayer &KvPlatform::videoPlayer()
{
    return get<FakeVideoPlayer>(services().videoPlayer);
}
IWindowManager &KvPlatform::windowManager()
{
    return get<FakeWindowManager>(services().windowManager);
}

// The overload is picked by the interface type of the pointer. Installing a null pointer leaves
// the slot empty, so the next getter call builds a fake again.
void KvPlatform::install(std::unique_ptr<ICredentialStore> s)
{
    services().credentials = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IUrlLauncher> s)
{
    services().urlLauncher = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IFileDialogs> s)
{
    services().fileDialogs = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IReachability> s)
{
    services().reachability = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IDeviceInfo> s)
{
    services().deviceInfo = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IScreenInfo> s)
{
    services().screenInfo = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IClipboard> s)
{
    services().clipboard = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IHeicConverter> s)
{
    services().heicConverter = std::move(s);
}
void KvPlatform::install(std::unique_ptr<ICrashReporter> s)
{
    services().crashReporter = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IAnalytics> s)
{
    services().analytics = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IVideoPlayer> s)
{
    services().videoPlayer = std::move(s);
}
void KvPlatform::install(std::unique_ptr<IWindowManager> s)
{
    services().windowManager = std::move(s);
}

void KvPlatform::resetForTests()
{
    // Destroys real services and fakes alike, with whatever they recorded; the next getters start
    // from fresh fakes.
    services() = Services{};
}
