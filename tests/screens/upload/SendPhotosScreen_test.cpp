/*
 * Drives the upload screen against the fake lab and checks what the customer sees: progress, grid,
 * buttons, dialogs and the way back to the cart. `open` stores a cart, gives its flattened copies
 * to a new screen and keeps that screen in `screen`, which `waitEnded` and the checks read. With a
 * customer logged in, opening the screen starts the run, so the lab's replies are scripted
 * beforehand. Pending events are processed between an action and the checks that depend on it, and
 * deferred deletions are delivered before the navigator is inspected.
 */
#include "screens/upload/UploadFixture.h"

#include "screens/PreOrderScreen.h"
#include "screens/SendPhotosScreen.h"
#include "screens/widgets/common/AppButton.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>

class SendPhotosScreenTest : public UploadFixture {
protected:
    // Set by `open`, or taken from the navigator's top. The fixture does not delete it, and it
    // must not be used after the way back to the cart has removed the screen.
    SendPhotosScreen *screen = nullptr;

    // The cart the upload hands back to, by its route as in the application.
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        QHash<QString, Navigator::RouteBuilder> table = UploadFixture::routes();
        // `open` puts no cart screen under the upload, so the cart found after "Annulla invio" has
        // to be built through this route.
        table.insert(KvRoutes::preorderScreen, [] { return new PreOrderScreen({}); });
        return table;
    }

    SendPhotosScreen *open(const KvCartRules::Cart &cart)
    {
        // The cart is stored before the screen is constructed, because the screen's arguments are
        // the copies made from the stored lines.
        screen = show(new SendPhotosScreen(SendPhotosScreen::Args{storeAndFlatten(cart)}));
        QCoreApplication::processEvents();
        return screen;
    }
    // Returns false on a timeout, so the result has to be asserted.
    bool waitEnded()
    {
        return QTest::qWaitFor([&] { return !screen->run()->active(); }, kvWaitLimitMs);
    }
    // Asks whether the widget is hidden somewhere between itself and its window. The answer does
    // not depend on the window itself being on display.
    static bool shown(QWidget *w) { return w->isVisibleTo(w->window()); }

    void saveShot(const QString &name)
    {
        // Pictures are taken only when the variable names a folder. The result of saving is
        // ignored, so a folder that cannot be written fails no test.
        const QByteArray folder = qgetenv("KV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }

    // Five photos in all, 3 in the first line and 2 in the second. The shades 1, 2, 3, 10 and 11
    // give the pictures different pixels, since identical files would be uploaded once and upset
    // the counts.
    KvCartRules::Cart twoLines()
    {
        auto first = cartfx::line(QStringLiteral("A"), 1011, 2);
        auto second = cartfx::line(QStringLiteral("B"), 1012, 2);
        for (int i = 0; i < 3; ++i)
            first->kv_photos->push_back(photoFile(QStringLiteral("a%1.jpg").arg(i), 600, 400, i + 1));
        for (int i = 0; i < 2; ++i)
            second->kv_photos->push_back(photoFile(QStringLiteral("b%1.jpg").arg(i), 400, 600, i + 10));
        return {first, second};
    }
};

TEST_F(SendPhotosScreenTest, ProgressStopPlayAndTheEndOfTheOrder)
{
    // Slow replies leave time to check the state at 0 of 5 and later to stop before the last
    // photo.
    lab->script("uploads", FakeLab::Script::delay(40));
    open(twoLines());
    EXPECT_EQ(screen->titleLabel()->text(), SendPhotosScreen::sendingTitle);
    EXPECT_EQ(screen->progressText()->text(), "Caricate 0 di 5");
    // The grid holds the line being sent, 3 photos, while the text above counts the 5 of the whole
    // order.
    EXPECT_EQ(screen->gridModel()->rowCount(), 3);
    EXPECT_TRUE(shown(screen->stopButton()));
    EXPECT_FALSE(shown(screen->playButton()));
    EXPECT_FALSE(shown(screen->backButton()));
    // At least one, not exactly one: the run goes on between two polls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->run()->handledCount() >= 1; }, kvWaitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_LT(screen->gridModel()->rowCount(), 3); // a handled photo leaves the grid
    EXPECT_EQ(screen->descriptionLabel()->text(), "Prodotto 1011");
    saveShot(QStringLiteral("send-photos-running.png"));

    // STOP: PLAY and "Indietro" appear; PLAY waits for the run to end.
    screen->stopButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(screen->stopButton()));
    EXPECT_TRUE(shown(screen->playButton()));
    EXPECT_TRUE(shown(screen->backButton()));
    ASSERT_TRUE(waitEnded());
    QCoreApplication::processEvents();
    // PLAY was visible straight after STOP, but it can be relied on as enabled only now that the
    // run has ended.
    EXPECT_TRUE(screen->playButton()->isEnabled());
    EXPECT_GT(screen->progressBar()->value(), 0);
    // A stopped run must not hand a partly sent order to the shop.
    EXPECT_TRUE(lab->requestsTo("insert_into_cart").empty());

    // PLAY sends what is left and goes on to the hand-over without another click, so one wait
    // covers both.
    screen->playButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->run()->cartDone(); }, kvWaitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->bodyStack()->currentWidget(), screen->cartPanel());
    EXPECT_EQ(screen->cartMessageLabel()->text(), KvUploadRun::cartDoneText);
    EXPECT_FALSE(shown(screen->titleLabel()));
    EXPECT_FALSE(shown(screen->playButton()));
    EXPECT_FALSE(shown(screen->stopButton()));
    EXPECT_EQ(urls->opened.size(), 1);
    saveShot(QStringLiteral("send-photos-done.png"));
    screen->homeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->top()->objectName(), "homeMarker");
}

TEST_F(SendPhotosScreenTest, TheErrorDialogOffersWhatThePhotoAllows)
{
    // The check by MD5 takes the empty script, then the file itself is refused with -3.
    lab->scriptOnce("uploads", FakeLab::Script{});
    lab->scriptOnce("uploads", FakeLab::Script::reply(Json{{"code", -3}}));
    open({printsLine(QStringLiteral("P"), {photoFile(QStringLiteral("p.jpg"))})});
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), KvUploadRun::errorTitle));
    KvModalDialog *dialog = kvscreen::dialogTitled(window.get(), KvUploadRun::errorTitle);
    EXPECT_EQ(kvscreen::bodyOf(dialog), KvUploadRun::errorText);
    // Each dialog button is found by an object name made of a fixed prefix and its label.
    for (const char *label : {"Annulla invio", "Ignora questa foto", "Riprova"})
        EXPECT_NE(dialog->findChild<AppButton *>(QStringLiteral("kvDialogButton_") + label), nullptr) << label;
    saveShot(QStringLiteral("send-photos-error.png"));
    // The dialog can show while the run is still finishing, so the button is pressed only after
    // its end.
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(kvscreen::press(dialog, QStringLiteral("Annulla invio")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav->routeNameOf(nav->top()), KvRoutes::preorderScreen);
}

TEST_F(SendPhotosScreenTest, WithoutLoginNothingIsSent)
{
    // SetUp provides both a stored customer and the flag, so both have to be undone.
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
    ConstantsKv::userIsLogged = false;
    open(twoLines());
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(50);
    EXPECT_EQ(screen->titleLabel()->text(), SendPhotosScreen::loginTitle);
    EXPECT_TRUE(lab->requestsTo("uploads").empty());
    EXPECT_FALSE(screen->run()->active());
}

// Whatever stops the order after the cart (the web shop refusing the cart,
// the lab gone, the lab no longer knowing the customer), the message's OK
// brings the customer back to the cart they came from, with its lines kept,
// and no upload screen stays behind.
TEST_F(SendPhotosScreenTest, EveryStopLeadsBackToTheCart)
{
    // `endpoint` chooses which request gets `script`, and `title` tells which of the two dialogs
    // must then appear.
    struct Case {
        const char *what;
        const char *endpoint;
        FakeLab::Script script;
        QString title;
    };
    const Json refused = {{"code", -1}, {"status", "error"}, {"message", "Carrello non disponibile"}};
    const Case cases[] = {
        {"hand-over: HTTP 500", "insert_into_cart", FakeLab::Script::status(500, "{}"), KvUploadRun::cartErrorTitle},
        {"hand-over: a broken reply", "insert_into_cart", FakeLab::Script::malformedBody(),
         KvUploadRun::cartErrorTitle},
        {"hand-over: the lab gone", "insert_into_cart", FakeLab::Script::drop(), KvUploadRun::cartErrorTitle},
        {"hand-over: refused", "insert_into_cart", FakeLab::Script::reply(refused), KvUploadRun::cartErrorTitle},
        {"the lab no longer knows the customer", "uploads",
         FakeLab::Script::reply({{"code", -202}, {"message", "Devi effettuare il login"}}), KvUploadRun::errorTitle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeCustomer();
        ConstantsKv::userIsLogged = true;
        // This script stays until it is cleared. In the "uploads" case, therefore, even the check
        // by MD5 is answered with -202, before any file is sent.
        lab->script(c.endpoint, c.script);
        // The road's last steps: cart, then the upload in its place.
        auto *cart = show(new PreOrderScreen({}));
        (void)cart;
        // Measured with the cart on top. The upload replaces the cart and the cart replaces the
        // upload, so the depth must end at this same number. A larger one would mean a screen was
        // pushed on top instead.
        const int depth = nav->depth();
        nav->replace(new SendPhotosScreen(SendPhotosScreen::Args{storeAndFlatten(
                         {printsLine(QStringLiteral("P"), {photoFile(QStringLiteral("p.jpg"))})})}),
                     KvRoutes::sendPhotos);
        screen = qobject_cast<SendPhotosScreen *>(nav->top());
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), c.title, kvWaitLimitMs));
        KvModalDialog *dialog = kvscreen::dialogTitled(window.get(), c.title);
        EXPECT_FALSE(kvscreen::bodyOf(dialog).isEmpty());
        ASSERT_TRUE(waitEnded());
        ASSERT_TRUE(kvscreen::press(dialog, QStringLiteral("OK")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(nav->routeNameOf(nav->top()), KvRoutes::preorderScreen);
        EXPECT_EQ(nav->depth(), depth);
        EXPECT_FALSE(nav->routeStack().contains(KvRoutes::sendPhotos));
        EXPECT_EQ(storedCart().size(), 1u) << "the cart keeps its line";
        // Scripts, dialogs and screens are cleared so that the next case starts without leftovers
        // from this one.
        lab->clearScripts();
        kvscreen::closeDialogs(window.get());
        nav->popUntil({});
    }
}
