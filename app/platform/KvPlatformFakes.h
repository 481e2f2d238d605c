/*
 * Gives every service interface an implementation that works without the system behind it. Tests
 * steer a fake through its public fields before a call and read the records from its fields
 * afterwards; KvPlatform also builds these classes by itself for a service nobody installed. The
 * fakes do not clear their own record lists, so a clean start needs a new object, which
 * KvPlatform::resetForTests() brings about.
 */
#pragma once

// In-memory stand-ins of the platform services. They record what they are
// asked so tests can check it, and answer with values tests can set.

#include "platform/KvPlatform.h"

#include <QHash>
#include <QList>
#include <QPair>

class FakeCredentialStore : public ICredentialStore {
public:
    QHash<QString, QString> secrets;
    // Set: write() answers false and leaves secrets as they were; read() and remove() go on
    // working.
    bool failWrites = false;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
};

class FakeUrlLauncher : public IUrlLauncher {
public:
    QList<QUrl> opened;
    // Set: every address is refused (and not recorded), like a system
    // without a browser.
    bool refuse = false;
    bool open(const QUrl &url) override
    {
        if (refuse)
            return false;
        opened << url;
        return true;
    }
};

class FakeFileDialogs : public IFileDialogs {
public:
    // Answers popped in order; an empty optional means "cancelled".
    QList<std::optional<QString>> openAnswers;
    // A queue of its own beside openAnswers; once it is empty, each further save counts as
    // cancelled.
    QList<std::optional<QString>> saveAnswers;
    // Handed out whole on each pickImages() call and not used up, unlike the answers above.
    QStringList pickedImages;
    QStringList proposedNames;
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList, QString) override;
    QCoro::Task<std::optional<QString>> saveFile(QString, QString proposedName, QStringList, QString) override;
    QCoro::Task<QStringList> pickImages(QString) override;
};

class FakeReachability : public IReachability {
public:
    // Clear the list to play a machine without a network; hostResolves is separate and has to be
    // turned off too.
    QList<Kind> interfaces{Kind::Ethernet};
    bool hostResolves = true;
    QList<Kind> activeInterfaces() override { return interfaces; }
    QCoro::Task<bool> resolves(QString) override;
};

class FakeDeviceInfo : public IDeviceInfo {
public:
    QString host = QStringLiteral("test-host");
    QString locale = QStringLiteral("it_IT");
    QString hostName() override { return host; }
    QString localeName() override { return locale; }
};

class FakeScreenInfo : public IScreenInfo {
public:
    QSizeF screen{1440, 900};
    // 25 less in height than the screen, so a test can tell which of the two sizes was used.
    QSizeF available{1440, 875};
    QSizeF primaryScreenSize() override { return screen; }
    QSizeF primaryAvailableSize() override { return available; }
};

class FakeClipboard : public IClipboard {
public:
    QString value;
    void setText(const QString &text) override { value = text; }
    QString text() override { return value; }
};

class FakeHeicConverter : public IHeicConverter {
public:
    // Source paths in call order, including those whose copy failed; target and quality are not
    // kept.
    QStringList converted;
    QCoro::Task<std::optional<QString>> toJpeg(QString source, QString target, int quality) override;
};

class FakeCrashReporter : public ICrashReporter {
public:
    struct Error {
        QString message;
        QString stack;
        bool fatal;
    };
    QMap<QString, QString> options;
    // Only stored: recordError() and log() keep recording while it is false.
    bool enabled = false;
    QList<Error> errors;
    QMap<QString, QString> customKeys;
    QString userId;
    QStringList lines;
    void initialize(const QMap<QString, QString> &o) override { options = o; }
    void setCollectionEnabled(bool on) override { enabled = on; }
    void recordError(const QString &message, const QString &stack, bool fatal) override
    {
        errors.append({message, stack, fatal});
    }
    void setCustomKey(const QString &key, const QString &value) override { customKeys[key] = value; }
    void setUserIdentifier(const QString &id) override { userId = id; }
    void log(const QString &line) override { lines << line; }
};

class FakeAnalytics : public IAnalytics {
public:
    QMap<QString, QString> options;
    bool enabled = false;
    // Name and parameters in call order, kept whatever enabled says.
    QList<QPair<QString, QMap<QString, QVariant>>> events;
    QString userId;
    void initialize(const QMap<QString, QString> &o) override { options = o; }
    void setCollectionEnabled(bool on) override { enabled = on; }
    QCoro::Task<> logEvent(QString name, QMap<QString, QVariant> parameters) override;
    void setUserId(const QString &id) override { userId = id; }
};

class FakeVideoPlayer : public IVideoPlayer {
public:
    QList<QUrl> played;
    QWidget *createPlayer(const QUrl &url, QWidget *parent) override;
};

// A window manager without a window: it records the calls in order.
class FakeWindowManager : public IWindowManager {
    Q_OBJECT
public:
    // Each entry is the method name, followed by its arguments if it has any, so one comparison
    // checks both order and values. size(), window(), setPreventClose() and closeWindow() leave no
    // entry.
    QStringList calls;
    // Of the methods here only waitUntilReadyToShow() changes it; maximize(), setFullScreen() and
    // setMinimumSize() leave it alone.
    QSizeF windowSize{1440, 900};
    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow(QSizeF size, bool center) override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setMinimumSize(QSizeF size) override;
    QCoro::Task<> setResizable(bool on) override;
    QCoro::Task<> setMinimizable(bool on) override;
    QCoro::Task<> setMaximizable(bool on) override;
    QCoro::Task<> maximize() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<QSizeF> size() override;
    QWidget *window() override { return nullptr; }
    // Only stored: no close is held back here, and a test that needs closeRequested() has to emit
    // it itself.
    bool preventClose = false;
    int closedWindows = 0;
    void setPreventClose(bool on) override { preventClose = on; }
    void closeWindow() override { ++closedWindows; }
};
