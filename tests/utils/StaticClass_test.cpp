/*
 * Checks the message dialogs of StaticClass, the SimpleModal and the screen measures. The fixtures
 * install fakes into KvPlatform, which takes them over, and keep a plain pointer to set what a
 * fake reports or to read what it recorded. A dialog is shown without blocking: the function
 * returns it at once, and the tests then press its buttons and watch its finished signal. A closed
 * message dialog is deleted later, so a QPointer shows whether it is still there, and that
 * deletion is delivered by hand.
 */
#include "support/KvTestReset.h"
#include "utils/StaticClass.h"

#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "screens/widgets/common/AppButton.h"
#include "support/KvTestUtil.h"
#include "utils/KvAsync.h"
#include "utils/SimpleModal.h"
#include "widgets/KvRichTextView.h"
#include "widgets/KvWindowMetrics.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MessageDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        auto launcher = std::make_unique<FakeUrlLauncher>();
        // Taken before the move, as the unique_ptr is empty once install has the fake.
        urls = launcher.get();
        KvPlatform::install(std::move(launcher));
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        window->show();
        KvWindowMetrics::setMainWindow(window.get());
    }
    void TearDown() override
    {
        kvResetForTests();
        // No event loop is left here to carry out deleteLater(), so the closed dialogs are deleted
        // by hand, while `window` still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // findChildren follows the order of the children, so first() is NO and last() is SI in a
    // dialog with both.
    static QList<AppButton *> buttons(QDialog *d) { return d->findChildren<AppButton *>(); }

    std::unique_ptr<QWidget> window;
    FakeUrlLauncher *urls = nullptr;
};

TEST_F(MessageDialog, ButtonSetsFollowCallBackAndOnlyOk)
{
    struct Case {
        bool callBack;
        bool onlyOk;
        QStringList labels;
        QRgb firstColour;
    };
    // Without a callBack there is nothing to confirm, so one grey OK shows whatever onlyOk says. A
    // callBack brings NO and SI in orange, and onlyOk then turns the pair into one orange OK.
    const Case cases[] = {
        {false, false, {QStringLiteral("OK")}, 0xFF9E9E9E},
        {false, true, {QStringLiteral("OK")}, 0xFF9E9E9E},
        {true, false, {QStringLiteral("NO"), QStringLiteral("SI")}, 0xFFFF6600},
        {true, true, {QStringLiteral("OK")}, 0xFFFF6600},
    };
    for (const Case &c : cases) {
        KvMessageDialogOptions o;
        if (c.callBack)
            o.callBack = [] {};
        o.onlyOk = c.onlyOk;
        QPointer<QDialog> d =
            StaticClass::kvMessageDialog(window.get(), QStringLiteral("Titolo"), QStringLiteral("Testo"), o);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        QStringList labels;
        for (AppButton *b : buttons(d)) {
            labels << b->text();
            EXPECT_EQ(b->width(), 100);
            EXPECT_EQ(b->options().textColor.rgba(), 0xFFFFFFFFu);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(buttons(d).first()->options().bgColor.rgba(), c.firstColour);
        if (c.labels.size() == 2) {
            EXPECT_EQ(buttons(d).last()->options().bgColor.rgba(), 0xFFFF6600u);
        }
        d->done(0);
    }
}

TEST_F(MessageDialog, ButtonsCloseAndCallAsAsked)
{
    struct Case {
        bool onlyOk;
        QString press;
        int expectedCalls;
    };
    const Case cases[] = {
        {false, QStringLiteral("NO"), 0},
        {false, QStringLiteral("SI"), 1},
        {true, QStringLiteral("OK"), 1},
    };
    for (const Case &c : cases) {
        int calls = 0;
        bool closedBeforeCall = false;
        // Declared before the callBack that captures it by reference and filled in after it: the
        // lambda reads `d` at the click, when the dialog is set.
        QPointer<QDialog> d;
        KvMessageDialogOptions o;
        o.callBack = [&] {
            ++calls;
            closedBeforeCall = d && !d->isVisible();
        };
        o.onlyOk = c.onlyOk;
        d = StaticClass::kvMessageDialog(window.get(), QStringLiteral("Conferma"), QStringLiteral("Sicuro?"), o);
        QSignalSpy finished(d.data(), &QDialog::finished);
        AppButton *target = nullptr;
        for (AppButton *b : buttons(d))
            if (b->text() == c.press)
                target = b;
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(finished.count(), 1) << c.press.toStdString();
        EXPECT_EQ(calls, c.expectedCalls) << c.press.toStdString();
        if (c.expectedCalls) {
            EXPECT_TRUE(closedBeforeCall);
        }
        // With no loop running, the deferred deletion has to be asked for by its type. It is done
        // within the case because the callBack refers to `calls` and `d` of this pass, which end
        // with it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d) << "the dialog deletes itself once closed";
    }
}

TEST_F(MessageDialog, ClickOutsideClosesWithoutCalling)
{
    int calls = 0;
    KvMessageDialogOptions o;
    o.callBack = [&] { ++calls; };
    QPointer<QDialog> d = StaticClass::kvMessageDialog(window.get(), QStringLiteral("T"), QStringLiteral("x"), o);
    QSignalSpy finished(d.data(), &QDialog::finished);
    // The point is in the dialog's own coordinates: its corner lies outside the message box but
    // still belongs to the dialog, which therefore gets the click.
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(MessageDialog, DialogCanBeAwaited)
{
    bool done = false;
    // Stays in a named variable because a coroutine lambda reads its captures from the lambda
    // object, which has to live until runTask has finished the task.
    auto flow = [&]() -> QCoro::Task<int> {
        QDialog *d = StaticClass::kvMessageDialog(window.get(), QStringLiteral("T"), QStringLiteral("x"));
        // The zero timer fires once control is back in the event loop, by which time co_await
        // listens to finished. A direct click() here would close the dialog before that and leave
        // the coroutine waiting. With `d` as context the timer dies with the dialog.
        QTimer::singleShot(0, d, [d] { d->findChild<AppButton *>()->click(); });
        const auto result = co_await qCoro(d, &QDialog::finished);
        done = true;
        co_return result;
    };
    // The lone OK ends with Rejected, so the result code does not tell that it was pressed.
    EXPECT_EQ(runTask(flow()), QDialog::Rejected);
    EXPECT_TRUE(done);
}

TEST_F(MessageDialog, HtmlBodyIsRenderedWithoutResourcesAndLinksAreChecked)
{
    const QString html = QStringLiteral("<b>Grassetto</b> <img src=\"https://tracker.example/p.png\"> "
                                        "<a href=\"https://www.kelvora-lab.example/offerta\">offerta</a>");
    KvMessageDialogOptions o;
    o.isHTML = true;
    QPointer<QDialog> d = StaticClass::kvMessageDialog(window.get(), QStringLiteral("Novità"), html, o);
    auto *view = d->findChild<KvRichTextView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("<b>")));
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Grassetto")));
    EXPECT_EQ(view->width(), 700); // 70 % of the window
    // An invalid QVariant means nothing was loaded, neither from the net nor from the local disk;
    // showing a message must not fetch what its HTML names.
    EXPECT_FALSE(view->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://tracker.example/p.png")))
                     .isValid());
    EXPECT_FALSE(view->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(QStringLiteral("/etc/hostname")))
                     .isValid());

    // Links open only when the link check lets them through.
    EXPECT_TRUE(KvRichTextView::openCheckedLink(QUrl(QStringLiteral("https://www.kelvora-lab.example/offerta"))));
    EXPECT_FALSE(KvRichTextView::openCheckedLink(QUrl(QStringLiteral("http://evil.example/x"))));
    EXPECT_FALSE(KvRichTextView::openCheckedLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_EQ(urls->opened.first().host(), QStringLiteral("www.kelvora-lab.example"));

    // A plain body shows markup as text.
    QPointer<QDialog> plain =
        StaticClass::kvMessageDialog(window.get(), QStringLiteral("T"), QStringLiteral("<b>x</b>"));
    auto *body = plain->findChild<QLabel *>(QStringLiteral("kvDialogBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), QStringLiteral("<b>x</b>"));
    // text() returns the raw string in either format, so this line is what shows that the tags are
    // not interpreted.
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
}

TEST_F(MessageDialog, ScrollVariantHasOneGreyOk)
{
    QPointer<QDialog> d = StaticClass::kvMessageDialogWithScroll(window.get(), QStringLiteral("Privacy"),
                                                                 QString(5000, QLatin1Char('a')));
    const auto bs = buttons(d);
    ASSERT_EQ(bs.size(), 1);
    EXPECT_EQ(bs.first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(bs.first()->options().bgColor.rgba(), 0xFF9E9E9Eu);
    QSignalSpy finished(d.data(), &QDialog::finished);
    QTest::mouseClick(bs.first(), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(MessageDialog, FailureShowsItsTextOrServerError)
{
    // An empty text falls back to "Server Error"; a text of its own is shown unchanged.
    for (const auto &[text, shown] : {std::pair{QString(), QStringLiteral("Server Error")},
                                      std::pair{QStringLiteral("Codice scaduto"), QStringLiteral("Codice scaduto")}}) {
        QPointer<QDialog> d = StaticClass::kvFailureDialog(window.get(), QStringLiteral("Errore"), text);
        ASSERT_TRUE(d);
        auto *body = d->findChild<QLabel *>(QStringLiteral("kvDialogBody"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->text(), shown);
        d->done(0);
    }
}

TEST_F(MessageDialog, SimpleModalClosesOnlyByItsButton)
{
    auto *body = new QLabel(QStringLiteral("Errore"));
    QPointer<SimpleModal> modal = new SimpleModal(body, window.get());
    modal->open();
    EXPECT_EQ(modal->body(), body);
    EXPECT_EQ(modal->closeButton()->size(), QSize(32, 32));
    QSignalSpy finished(modal.data(), &QDialog::finished);
    QTest::mouseClick(modal->closeButton(), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
}

class ScreenMetrics : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        auto wm = std::make_unique<FakeWindowManager>();
        windowManager = wm.get();
        KvPlatform::install(std::move(wm));
        auto screen = std::make_unique<FakeScreenInfo>();
        screenInfo = screen.get();
        KvPlatform::install(std::move(screen));
    }
    FakeWindowManager *windowManager = nullptr;
    FakeScreenInfo *screenInfo = nullptr;
};

TEST_F(ScreenMetrics, KvScreenIs93PercentOfTheFullScreenWindow)
{
    windowManager->windowSize = QSizeF(1920, 1080);
    // The available height of 1050 differs from the window's 1080, so the result tells the source:
    // 1080 * 0.93 = 1004.4, where 1050 would give 976.5.
    screenInfo->available = QSizeF(1920, 1050);
    const KvScreen s = runTask(StaticClass::getKvScreen());
    EXPECT_DOUBLE_EQ(s.width, 1920 * 0.93);
    EXPECT_DOUBLE_EQ(s.height, 1080 * 0.93);
    // Full screen goes on first and off again, and nothing else is called, so the window is not
    // left in full screen.
    EXPECT_EQ(windowManager->calls,
              (QStringList{QStringLiteral("setFullScreen 1"), QStringLiteral("setFullScreen 0")}));
}

TEST_F(ScreenMetrics, WithoutFullScreenTheAvailableSizeStandsIn)
{
    // The window never went full screen (no window manager): it reads back
    // its own small size, or nothing at all.
    for (const QSizeF read : {QSizeF(640, 480), QSizeF()}) {
        windowManager->windowSize = read;
        screenInfo->available = QSizeF(1440, 900);
        const KvScreen s = runTask(StaticClass::getKvScreen());
        EXPECT_DOUBLE_EQ(s.width, 1440 * 0.93);
        EXPECT_DOUBLE_EQ(s.height, 900 * 0.93);
    }
}

TEST_F(ScreenMetrics, HeaderHeightIsTenPercentOfTheWindow)
{
    QWidget top;
    top.resize(1200, 900);
    // The child was never resized, so 90 has to come from the window above it: 900 * 0.1.
    auto *child = new QWidget(&top);
    EXPECT_DOUBLE_EQ(StaticClass::getHeightHeaderKV(child), 90.0);
}

} // namespace
