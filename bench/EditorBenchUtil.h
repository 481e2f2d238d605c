#pragma once

// Shared by the editor's benchmark programs: generated thumbnails, and the
// settings, platform fakes and stores pointed at a local fake lab (the event
// loop run until a condition holds is benchWaitFor, in BenchUtil.h).

#include "BenchUtil.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "widgets/Navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

// Runs `work` from inside an event of the UI thread, as a click's handler
// does: what it starts synchronously is timed as that event's work, not
// done outside every event where no timing sees it.
template <class F> void benchAsAClick(QObject *receiver, F work)
{
    QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

// A thumbnail as the photo import makes them (600 x 400), made once per
// folder and number.
inline QString benchThumbnail(const QString &folder, int i)
{
    const QString path = folder + QStringLiteral("/tmb%1.jpg").arg(i);
    if (QFile::exists(path))
        return path;
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 600, 400);
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 90) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.end();
    image.save(path, "JPG", 90);
    return path;
}

// The backend at `baseUrl`, documents in `documents`, waits scaled to 0, an
// access token stored.
inline void benchUseLab(const QString &baseUrl, const QString &documents)
{
    KvSettings::resetForTests();
    KvSettings s = KvSettings::current();
    s.backendRoot = baseUrl;
    s.imageHost = s.backendRoot;
    s.documentsFolder = documents;
    s.waitScale = 0;
    KvSettings::setCurrent(s);
    KvPlatform::resetForTests();
    KvPlatform::install(std::make_unique<FakeReachability>());
    KvPlatform::install(std::make_unique<FakeCredentialStore>());
    RestEndpoint::resetForTests();
    KvKeyValueStore::resetForTests();
    ConstantsKv::resetForTests();
    KvImageCache::setCacheDirectory(documents + QStringLiteral("/cache"));
    benchRun(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token")));
}

// A window holding the screens as the application's main window does, with
// one screen beneath the editors it opens.
struct BenchScreensWindow {
    QWidget window;
    Navigator *navigator = nullptr;
    BenchScreensWindow()
    {
        // Of a fixed size, as the application's window manager holds the
        // main window: an editor asking for more (its header's line is a
        // pixel the editor's measures leave out) does not grow the window,
        // nor has the whole window painted again into a new backing store.
        window.setFixedSize(1440, 900);
        auto *layout = new QVBoxLayout(&window);
        // As the application's main window holds its screens: the editor
        // sizes itself to the window, and a margin would make the window
        // grow (and be painted again whole, at another page size) on every
        // editor opened.
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->push(new QWidget());
        window.show();
    }
};
