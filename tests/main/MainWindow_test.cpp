#include "main/MainInit.h"
#include "screens/Home/Home.h"
#include "widgets/Navigator.h"
#include "support/KvTestReset.h"

#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtWindowManager.h"
#include "support/KvScreenTestUtil.h"
#include "support/KvTestUtil.h"
#include "utils/KvAsync.h"
#include "widgets/KvModalDialog.h"

#include "main/KvHostInterface.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#ifdef KV_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

// The library's entry point, as the host calls it.
extern "C" int kv_app_main(KvHostContext *context);

namespace {

// The window set-up through the real window manager. On the offscreen
// platform (ctest) and under Xvfb (QT_QPA_PLATFORM=xcb xvfb-run ...) alike.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        window = std::make_unique<QMainWindow>();
        auto wm = std::make_unique<QtWindowManager>(window.get());
        KvPlatform::install(std::move(wm));
    }
    void TearDown() override
    {
        kvResetForTests();
        window.reset();
    }
    std::unique_ptr<QMainWindow> window;
};

TEST_F(RealWindow, TitleMinimumSizeAndFixedSize)
{
    const KvScreen screen{1440 * 0.93, 900 * 0.93};
    runTask(MainInit::setUpWindow(screen));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kelvora Studio - Versione 1.1.15"));
    EXPECT_EQ(window->minimumSize(), QSize(1339, 837));
    EXPECT_EQ(window->maximumSize(), window->minimumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(1339, 837));
}

TEST_F(RealWindow, LeavingMaximizedComesBack)
{
    window->show();
    auto cycle = [&] {
        window->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        window->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
    };
    // Nobody listening: the window stays where the user put it.
    cycle();
    EXPECT_FALSE(window->windowState().testFlag(Qt::WindowMaximized));

    MainInit view;
    view.watchWindow();
    cycle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowState().testFlag(Qt::WindowMaximized); }, kvWaitLimitMs))
        << qPrintable(QGuiApplication::platformName());
    // The view's home starts on its own against no lab: its start ends here,
    // so its failed authentication cannot land in the next test's run.
    auto *home = qobject_cast<Home *>(view.navigator()->top());
    ASSERT_TRUE(home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->hasError() || !home->isLoading(); }, kvWaitLimitMs));
}

// Where there is a screen, a refused settings file is told in a dialog that
// names the file, the key and the reason, and the start ends.
TEST_F(RealWindow, ARefusedSettingIsToldInADialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    QTemporaryDir dir;
    QFile settings(dir.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"request_timeout_ms": 0})");
    settings.close();
    qputenv("KELVORA_SETTINGS_FILE", settings.fileName().toUtf8());
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();

    QString told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                told = box->text() + QLatin1Char('\n') + box->informativeText();
                box->accept();
            }
    });
    answer.start(50);
    QWidget view;
    KvPluginRegistry registry;
    KvHostContext context{window.get(), &view, &registry};
    EXPECT_NE(kv_app_main(&context), 0);
    qunsetenv("KELVORA_SETTINGS_FILE");
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    EXPECT_TRUE(told.contains(settings.fileName())) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("request_timeout_ms"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("attesi millisecondi maggiori di 0"))) << told.toStdString();
}

#ifdef KV_HAVE_XCB
// Asks `window` to close as a window manager does when its close box is
// pressed: WM_DELETE_WINDOW, over the X connection Qt opened.
void pressCloseBox(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    xcb_connection_t *c = x11->connection();
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}
#endif

// The close box pressed while a dialog that is a window of its own shows
// over the window (the file picker; a card with no window to draw in) reaches
// the application, which holds it back: Qt drops a close box pressed on a
// window that a modal window blocks.
TEST_F(RealWindow, TheCloseBoxReachesTheApplicationWhileADialogShows)
{
#ifndef KV_HAVE_XCB
    GTEST_SKIP() << "built without the X client library";
#else
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    IWindowManager &windows = KvPlatform::windowManager();
    windows.setPreventClose(true);
    QTemporaryDir dir;
    QtFileDialogs dialogs;
    struct Case {
        const char *what;
        std::function<QDialog *()> open;
    };
    std::optional<QCoro::Task<QStringList>> picking;
    const Case cases[] = {
        {"the file picker",
         [&]() -> QDialog * {
             picking.emplace(dialogs.pickImages(dir.path()));
             return kvscreen::openFileDialog();
         }},
        {"a card without a window to draw in",
         [] {
             auto *card = new KvModalDialog(nullptr);
             card->open();
             return card;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QDialog> dialog = c.open();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QSignalSpy asked(&windows, &IWindowManager::closeRequested);
        pressCloseBox(window.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 5000)) << "the close was dropped";
        EXPECT_TRUE(window->isVisible()) << "held back for the application";
        dialog->reject();
        if (picking) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return picking->isReady(); }, kvWaitLimitMs));
            picking.reset();
        }
    }
#endif
}

} // namespace
