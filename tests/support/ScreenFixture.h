#pragma once

// A fake lab plus a window holding a navigator, for tests of screens and of
// the views screens are made of.

#include "catalogs/KvStaticCatalogs.h"
#include "composer/DragDropComposer.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "screens/KvOpen.h"
#include "support/LabFixture.h"
#include "support/KvScreenTestUtil.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QSignalSpy>
#include <QVBoxLayout>

// Waits for the signal `spy` watches, counting one it already caught: a quick
// answer (a refused connection above all) can end the work inside the click
// or push that started it, and QSignalSpy::wait only counts signals that come
// while it waits.
inline bool caughtOrWait(QSignalSpy &spy, int ms = kvWaitLimitMs)
{
    return !spy.isEmpty() || spy.wait(ms);
}

class ScreenTest : public LabTest {
protected:
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;
    FakeUrlLauncher *urls = nullptr;

    // The routes of the test window; "/home" gives a plain marker screen
    // unless a test sets another builder.
    virtual QHash<QString, Navigator::RouteBuilder> routes()
    {
        return {{KvRoutes::home, [] { return marker(QStringLiteral("homeMarker")); }}};
    }

    // A plain screen a route builds, known by its object name.
    static QWidget *marker(const QString &name)
    {
        auto *w = new QWidget;
        w->setObjectName(name);
        return w;
    }

    void SetUp() override
    {
        LabTest::SetUp();
        auto launcher = std::make_unique<FakeUrlLauncher>();
        urls = launcher.get();
        KvPlatform::install(std::move(launcher));
        KvStaticCatalogs::resetForTests();
        StaticBreadCrumpManager::resetForTests();
        KvOpen::resetForTests();
        DragDropComposer::isProjectSaved = false;
        ConstantsKv::isFirstStart = false;
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        Navigator::setRoot(nav);
        nav->setRoutes(routes());
        layout->addWidget(nav);
        KvWindowMetrics::setMainWindow(window.get());
        window->show();
    }

    void TearDown() override
    {
        kvscreen::closeDialogs(window.get());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvWindowMetrics::resetForTests();
        KvOpen::resetForTests();
        KvStaticCatalogs::resetForTests();
        LabTest::TearDown();
    }

    // Puts `screen` on the navigator (as the first screen when it is empty).
    template <class W> W *show(W *screen)
    {
        nav->push(screen);
        return screen;
    }

    QStringList dialogs() const { return kvscreen::dialogTitles(window.get()); }
};
