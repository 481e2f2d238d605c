#pragma once

// The whole application in a window, driven only by what a customer does
// (clicks and typing), against a lab that checks every token as the real
// backend does.

#include "main/MainInit.h"

#include "composer/ChooseComposerType.h"
#include "composer/DragDropComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/optionScreens/OptionsFashionScreen.h"
#include "composer/optionScreens/SubThemesProductScreen.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "config/ConstantsKv.h"
#include "composer/optionScreens/OptionsProductScreen.h"
#include "screens/ChooseSource.h"
#include "screens/CropFillScreen.h"
#include "screens/Home/Home.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/SendPhotosScreen.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "services/ChoosePhotos.h"
#include "support/LabFixture.h"
#include "support/KvImageFixtures.h"
#include "support/KvScreenTestUtil.h"
#include "utils/KvZip.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Store/HomeStore.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace kvroad {

// A customer's hands: clicks on what shows, typing into what has the focus.
inline void click(QWidget *w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible()) << w->metaObject()->className();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

inline void clickRow(QAbstractItemView *view, int row)
{
    ASSERT_TRUE(view);
    const QModelIndex index = view->model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << row;
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

inline void type(QLineEdit *edit, const QString &text)
{
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClicks(edit, text);
}

// The visible widget of `root` with this object name.
inline QWidget *shown(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A clickable widget of `root` that shows a label with this text (a tile).
inline QWidget *tileLabelled(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return l->parentWidget();
    return nullptr;
}

} // namespace kvroad

class MainRoad : public LabTest {
protected:
    std::unique_ptr<QWidget> window;
    MainInit *view = nullptr;
    bool menuStarted = false;
    FakeFileDialogs *files = nullptr;
    FakeUrlLauncher *urls = nullptr;
    // The customer's own photos, outside the program's folders.
    QTemporaryDir pictures;

    void SetUp() override
    {
        LabTest::SetUp();
        installRest();
    }

    void TearDown() override
    {
        if (window)
            kvscreen::closeDialogs(window.get());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvCartService::resetForTests();
        LabTest::TearDown();
    }

    // The platform services a whole run needs besides the lab's.
    void installRest()
    {
        KvPlatform::install(std::make_unique<FakeWindowManager>());
        KvPlatform::install(std::make_unique<FakeDeviceInfo>());
        KvPlatform::install(std::make_unique<FakeScreenInfo>());
        auto f = std::make_unique<FakeFileDialogs>();
        files = f.get();
        KvPlatform::install(std::move(f));
        auto u = std::make_unique<FakeUrlLauncher>();
        urls = u.get();
        KvPlatform::install(std::move(u));
        KvCartService::resetForTests();
    }

    // What the host does: the top-level view in a window, shown, and its
    // start sequence begun. True once the sequence and the home have ended.
    bool launch()
    {
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MainInit(window.get());
        layout->addWidget(view);
        KvWindowMetrics::setMainWindow(window.get());
        QSignalSpy finished(view, &MainInit::startSequenceFinished);
        window->show();
        view->initState();
        auto *home = qobject_cast<Home *>(nav()->top());
        if (!home)
            return false;
        // The bar exists once the home has loaded and starts on its own; it
        // answers the network only later, so listening from here on misses
        // nothing. Its rows come before its start ends: a tap meanwhile
        // would be ignored.
        QObject::connect(home, &Home::loadingFinished, home, [this, home] {
            if (home->mainMenu())
                QObject::connect(home->mainMenu(), &MainMenu::started, home, [this] { menuStarted = true; });
        });
        QSignalSpy homeDone(home, &Home::loadingFinished);
        if (finished.isEmpty() && !finished.wait(kvWaitLimitMs))
            return false;
        // A home whose start failed keeps its loading state and has said so
        // already (a quick failure can end before the spy above listened).
        if (!QTest::qWaitFor([&] { return !homeDone.isEmpty() || !home->isLoading() || home->hasError(); },
                             kvWaitLimitMs))
            return false;
        return true;
    }

    Navigator *nav() const { return view->navigator(); }

    // The home's category bar has ended its start.
    bool waitMenuStarted()
    {
        // A quick lab can end the start before the home's loadingFinished
        // connects to it.
        return QTest::qWaitFor(
            [&] {
                auto *home = qobject_cast<Home *>(nav()->top());
                return menuStarted || (home && home->mainMenu() && home->mainMenu()->hasStarted());
            },
            kvWaitLimitMs);
    }

    // The screen on top when it is a W and shows.
    template <class W> W *top() const
    {
        W *found = qobject_cast<W *>(nav()->top());
        return found && found->isVisible() ? found : nullptr;
    }

    template <class W> W *waitTop(int ms = 15000)
    {
        (void)QTest::qWaitFor([&] { return top<W>(); }, ms);
        return top<W>();
    }

    // The cart on top, merged and quoted, with its way on.
    PreOrderScreen *waitCart(int ms = 15000)
    {
        PreOrderScreen *cart = waitTop<PreOrderScreen>(ms);
        if (!cart || !QTest::qWaitFor([&] { return cart->isMerged() && cart->proceedButton()->isVisible(); }, kvWaitLimitMs))
            return nullptr;
        return cart;
    }

    QStringList dialogs() const { return kvscreen::dialogTitles(window.get()); }

    // What the open dialogs say, for a failure's message.
    std::string dialogTexts() const
    {
        QStringList texts;
        for (KvModalDialog *d : kvscreen::openDialogs(window.get()))
            texts << kvscreen::titleOf(d) + QStringLiteral(": ") + kvscreen::bodyOf(d);
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Every request but "auth" carried the one token the lab issued.
    void expectOneTokenEverywhere()
    {
        ASSERT_EQ(lab->requestsTo("auth").size(), 1u);
        const Json token = runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)).value_or(Json());
        ASSERT_TRUE(token.is_string());
        for (const auto &r : lab->requests()) {
            if (r.endpoint.empty() || r.endpoint == "auth")
                continue;
            const std::string sent =
                r.endpoint == "uploads" && r.part("access_token") ? r.part("access_token")->content
                                                                  : r.json().value("access_token", Json()).dump();
            EXPECT_TRUE(sent == token.get<std::string>() || sent == token.dump()) << r.endpoint << " " << sent;
        }
        EXPECT_EQ(NetworkCallUtils::refreshTokenState, 0) << "no request was refused for its token";
    }

    // A click on the home bar's tab of this name.
    void openTab(Home *home, const QString &name)
    {
        MainMenu *menu = home->mainMenu();
        int tab = -1;
        for (int i = 0; i < menu->model()->rowCount(); ++i)
            if (menu->model()->categories()[size_t(i)].description == name)
                tab = i;
        ASSERT_GE(tab, 0) << name.toStdString();
        kvroad::clickRow(menu->tabs(), tab);
    }

    // The application started and its home shown, the category bar ready
    // for a tap; null, with the failure recorded, when it is not.
    Home *homeReady()
    {
        if (!launch()) {
            ADD_FAILURE() << "the start sequence did not end";
            return nullptr;
        }
        auto *home = qobject_cast<Home *>(nav()->top());
        if (!home || !waitMenuStarted()) {
            ADD_FAILURE() << "no home with its category bar";
            return nullptr;
        }
        return home;
    }

    // The sheet of a product, reached from the home bar's tab of this name,
    // through the tab's sub-category at `subRow` when the tab holds
    // sub-categories (-1: it holds products, and its list comes at once).
    ProductSheet *openSheet(Home *home, const QString &tab, int subRow, qint64 productId)
    {
        openTab(home, tab);
        if (subRow >= 0) {
            if (!QTest::qWaitFor([&] { return !home->categories().empty() && home->store()->isVisible(); },
                                 kvWaitLimitMs)) {
                ADD_FAILURE() << "the sub-categories of " << tab.toStdString();
                return nullptr;
            }
            kvroad::clickRow(home->store()->grid(), subRow);
        }
        auto *products = waitTop<ProductsScreen>();
        if (!products
            || !QTest::qWaitFor([&] { return !products->isLoading() && !products->shownList().empty(); },
                                kvWaitLimitMs)) {
            ADD_FAILURE() << "the products of " << tab.toStdString();
            return nullptr;
        }
        int row = -1;
        for (size_t i = 0; i < products->shownList().size(); ++i)
            if (products->shownList()[i].id == productId)
                row = int(i);
        if (row < 0) {
            ADD_FAILURE() << "no product " << productId;
            return nullptr;
        }
        kvroad::clickRow(products->grid(), row);
        auto *sheet = waitTop<ProductSheet>();
        if (!sheet || !QTest::qWaitFor([&] { return !sheet->isLoading(); }, kvWaitLimitMs) || sheet->hasFailed()) {
            ADD_FAILURE() << "the sheet of " << productId;
            return nullptr;
        }
        return sheet;
    }

    // Every question on the way to the cart answered yes, until the cart is
    // on top; what was asked, for the test to judge.
    QStringList answerYesUntilTheCart(int ms = 120000)
    {
        QStringList asked;
        const bool reached = QTest::qWaitFor(
            [&] {
                for (KvModalDialog *d : kvscreen::openDialogs(window.get()))
                    if (kvscreen::press(d, QStringLiteral("SI")))
                        asked << kvscreen::titleOf(d) + QStringLiteral(": ") + kvscreen::bodyOf(d);
                return top<PreOrderScreen>() != nullptr;
            },
            ms);
        EXPECT_TRUE(reached) << dialogTexts();
        return asked;
    }

    // The editor's "Aggiungi al carrello", yes to each question on the way,
    // none of them saying the product was not added: the cart once it stands.
    PreOrderScreen *addToCartSayingYes()
    {
        kvroad::click(kvroad::shown(window.get(), QStringLiteral("headerAddToCart")));
        for (const QString &question : answerYesUntilTheCart())
            EXPECT_FALSE(question.contains(QStringLiteral("non è stato aggiunto"))) << question.toStdString();
        return waitCart();
    }

    // The lines the lab received with the order.
    Json orderedLines() const
    {
        const auto orders = lab->requestsTo("insert_into_cart");
        return orders.size() == 1 ? orders.front().json()["preorder_list"] : Json::array();
    }

    // The names of the files the lab received.
    std::vector<std::string> uploadedFiles() const
    {
        std::vector<std::string> names;
        for (const auto &r : lab->requestsTo("uploads"))
            for (const FakeLab::Part &part : r.parts)
                if (part.isFile)
                    names.push_back(part.filename);
        return names;
    }

    // Nobody is logged in: the cart's "PROCEDI" leads to the login, the demo
    // customer logs in, back at the cart the order goes, the photos go up
    // and the web shop's cart opens.
    void orderAsTheDemoCustomer(PreOrderScreen *cart)
    {
        kvroad::click(cart->proceedButton());
        auto *login = waitTop<LoginScreen>();
        ASSERT_TRUE(login);
        kvroad::click(login->emailButton());
        LoginKelvora *panel = login->emailPanel();
        kvroad::type(panel->emailInput()->lineEdit(), QStringLiteral("demo@kelvora.example"));
        kvroad::click(panel->checkButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
        kvroad::type(panel->passwordInput()->lineEdit(), QStringLiteral("demo1234"));
        kvroad::click(panel->loginButton());

        // Back at the cart, logged in; the upload replaces it.
        cart = waitCart();
        ASSERT_TRUE(cart);
        EXPECT_FALSE(nav()->routeStack().contains(KvRoutes::loginScreen));
        kvroad::click(cart->proceedButton());
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), QStringLiteral("Invio foto al server")));
        ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), QStringLiteral("Invio foto al server")),
                                    QStringLiteral("SI")));
        auto *upload = waitTop<SendPhotosScreen>();
        ASSERT_TRUE(upload);
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload->run()->cartDone() || !dialogs().isEmpty(); }, 120000));
        ASSERT_TRUE(upload->run()->cartDone()) << dialogTexts();
    }

    // The editor on top once it has settled, with the book's `folder`, which
    // must be its own and on the disk; null, with the failure recorded, when not.
    ComposerScreen *settledEditorWithItsFolder(QString &folder)
    {
        auto *editor = waitTop<ComposerScreen>();
        if (!editor
            || !QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs)) {
            ADD_FAILURE() << "no settled editor on top: " << dialogTexts();
            return nullptr;
        }
        folder = editor->args().folderProject;
        EXPECT_FALSE(folder.isEmpty()) << "the book has a folder of its own";
        EXPECT_TRUE(QFileInfo(ConstantsKv::PathDocumentsStorage + folder).isDir());
        return folder.isEmpty() ? nullptr : editor;
    }

    // The archive of the cart's one stored line: made in the book's
    // `folder` and readable; empty, with the failure recorded, when not.
    QString archiveOfTheOneLine(const QString &folder)
    {
        const std::vector<ModelItemPreOrderPtr> lines = runTask(AppLocalStorage::getListPreOrders());
        EXPECT_EQ(lines.size(), 1u);
        if (lines.size() != 1)
            return {};
        QString archive;
        for (const KvPhotoPtr &p : *lines.front()->kv_photos)
            if (p && p->FullPath_ORIG.endsWith(QStringLiteral(".xps")))
                archive = p->FullPath_ORIG;
        const bool inFolder = archive.startsWith(ConstantsKv::PathDocumentsStorage + folder + QLatin1Char('/'));
        EXPECT_TRUE(inFolder) << "the line's archive, in the book's folder: " << archive.toStdString();
        EXPECT_TRUE(KvZip::isReadable(archive));
        return inFolder && KvZip::isReadable(archive) ? archive : QString();
    }

    // Every inner page of the open project holds a photo.
    static bool innerPagesComposed()
    {
        for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
            if (!page || page->page_type != 1)
                continue;
            const qint64 index = page->index.value_or(-1);
            if (std::none_of(DragDropComposer::listPhotoComposerInPage->begin(),
                             DragDropComposer::listPhotoComposerInPage->end(),
                             [index](const KvPhotoComposerPtr &e) { return e && e->indexPageContained == index; }))
                return false;
        }
        return !DragDropComposer::listPagesComposer->empty();
    }

    // Generated photos in a folder of their own, as the picker hands them.
    QStringList photos(int count)
    {
        const QString folder = pictures.path();
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image = kvfixtures::twoTone(900, 600);
            image.setPixel(i, 0, qRgb(i * 20 % 256, 40, 90));
            const QString path = folder + QStringLiteral("/vacanza_%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
            EXPECT_TRUE(image.save(path, "jpeg", 90));
            paths << path;
        }
        return paths;
    }
};

