// No text of the application's screens and dialogs is cut in the window
// customers get on the screens they use (the window takes 93 % of the
// screen): every screen reached by name or along the shop's road, the
// composition choice, the login's fields, the header's dialogs, and the tabs
// of the main menu. No field's line sits off the middle of its box, and no
// scroll bar stands around a text that fits.

#include "screens/shop/ShopFixture.h"

#include "composer/ChooseComposerType.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "screens/ChooseSource.h"
#include "screens/Home/Home.h"
#include "screens/LoginScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "screens/widgets/project/ProjectNameDialog.h"
#include "services/ChoosePhotos.h"
#include "services/EndpointCall.h"
#include "support/KvTextFit.h"
#include "utils/AppLocalStorage.h"
#include "widgets/Header/ContactMessageDialog.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/MainMenu/MainMenu.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListView>

namespace {

// Walks the screens at each window size and collects what does not fit. Widget texts go through
// check; names painted by the menu's delegate and by the project cards are no widgets, so
// checkMenuTabs and checkProjectCards measure them apart. A visit starts from the screen named
// base and ends with backToBase.
class TextFitsTest : public ShopTest {
protected:
    // Findings gather here and are judged once at the end of a test, so a single run reports them
    // for all sizes.
    QStringList cut;
    // Set by resizeTo and used to label findings and pictures.
    QSize size;

    // Until nothing on the window is loading any more.
    void settle()
    {
        // Knows the loading state of Home and ProductSheet only; other screens that load need a
        // wait of their own before check. A home that failed counts as settled, or the wait would
        // run to its limit.
        EXPECT_TRUE(waitFor(
            [&] {
                for (QWidget *w : window->findChildren<QWidget *>()) {
                    if (!w->isVisible())
                        continue;
                    if (auto *home = qobject_cast<Home *>(w); home && home->isLoading() && !home->hasError())
                        return false;
                    if (auto *sheet = qobject_cast<ProductSheet *>(w); sheet && sheet->isLoading())
                        return false;
                }
                return true;
            }));
        // The last load may have queued layout work, which has to be done before anything is
        // measured.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Set KV_FIT_SHOTS to a folder to keep a picture of each view checked.
    void check(QWidget *root, const QString &what)
    {
        settle();
        checkNow(root, what);
    }

    // Measures at once, running no events first, for views that would move on if they were given
    // time.
    void checkNow(QWidget *root, const QString &what)
    {
        const QString where = QStringLiteral("%1 at %2x%3").arg(what).arg(size.width()).arg(size.height());
        for (const QString &c : kvfit::cutTexts(root) + kvfit::misplacedTexts(root))
            cut << where + QStringLiteral(": ") + c;
        // The name becomes part of a file name, as in login-email followed by the width, so it
        // must hold no character a file name cannot have.
        if (const QString folder = qEnvironmentVariable("KV_FIT_SHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            root->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, what).arg(size.width()));
        }
    }

    // The main menu's tabs are painted by their delegate: each name must fit
    // where the delegate writes it.
    void checkMenuTabs(const QString &what)
    {
        for (QListView *tabs : window->findChildren<QListView *>(QStringLiteral("mainMenuTabs"))) {
            if (!tabs->isVisible())
                continue;
            for (int row = 0; row < tabs->model()->rowCount(); ++row) {
                const QModelIndex index = tabs->model()->index(row, 0);
                const QString name = index.data(Qt::DisplayRole).toString();
                // The label is asked for both states, as its font and box can depend on the
                // selection, and a tab not selected now may be later.
                for (const bool selected : {false, true}) {
                    const auto label = MainMenuTabDelegate::label(tabs->visualRect(index), name, selected);
                    // The width is rounded down for measuring, so 99.6 counts as 99 and a fraction
                    // of a pixel cannot hide a needed line break.
                    const QSize needed =
                        kvfit::textSize(label.font, name, qFloor(label.box.width()), true, false);
                    if (!kvfit::fits(needed, label.box.size().toSize()))
                        cut << QStringLiteral("%1 at %2x%3: main menu tab \"%4\" needs %5x%6, has %7x%8")
                                   .arg(what)
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(name)
                                   .arg(needed.width())
                                   .arg(needed.height())
                                   .arg(label.box.width())
                                   .arg(label.box.height());
                }
            }
        }
    }

    // The saved-project cards paint their texts: each must fit the box the
    // card writes it in.
    void checkProjectCards(ProjectScreen *screen, const QString &what)
    {
        // The row serves as index into both the model and cards(), so the two must keep the same
        // order.
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            const QModelIndex index = screen->model()->index(row);
            const QRect cell = screen->grid()->visualRect(index);
            const ProjectCard &card = screen->model()->cards()[size_t(row)];
            for (const auto &t : screen->cardView()->texts(cell, card, index.data(Qt::DisplayRole).toString())) {
                const QSize needed = kvfit::textSize(t.font, t.text, qFloor(t.box.width()), true, false);
                // A text fails in two ways: it needs more than its box, or its box leaves the
                // card. toAlignedRect grows the box to whole pixels, so one from 10.4 to 20.2 is
                // judged as 10 to 21.
                if (!kvfit::fits(needed, t.box.size().toSize())
                    || !screen->cardView()->cardRect(cell).contains(t.box.toAlignedRect()))
                    cut << QStringLiteral("%1 at %2x%3: project card \"%4\" needs %5x%6, has %7x%8 at %9,%10")
                               .arg(what)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(QString(t.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(t.box.width())
                               .arg(t.box.height())
                               .arg(t.box.left() - cell.left())
                               .arg(t.box.top() - cell.top());
            }
        }
    }

    // The size is stored first so that later labels match; the window and the navigator are each
    // resized, then events run to let the layouts follow.
    void resizeTo(QSize s)
    {
        size = s;
        window->resize(s);
        nav->resize(s);
        QCoreApplication::processEvents();
    }

    // Popped screens that wait for a deferred delete are still children of the window. Sending
    // those deletes now keeps them out of later findChildren calls, which would otherwise find
    // widgets of an earlier visit.
    void backToBase()
    {
        closeDialogs();
        nav->popUntil([](QWidget *screen, const QString &) { return screen->objectName() == "base"; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a named route, checks it and goes back.
    void visit(const QString &route)
    {
        // A failed assert here leaves this helper alone; the test goes on with its next route.
        // mid(1) drops the route's first character from the label.
        QWidget *screen = nav->pushNamed(route);
        ASSERT_TRUE(screen) << route.toStdString();
        check(window.get(), route.mid(1));
        checkMenuTabs(route.mid(1));
        backToBase();
    }
};

} // namespace

TEST_F(TextFitsTest, NoTextIsCutAtTheThreeWindowSizes)
{
    const kvfit::AppLook look;
    storeCustomer();
    // Loaded once for all sizes. The list must not be empty, since the loop takes its front.
    const auto roots = runTask(EndpointCall::doGetCategoryList(0));
    ASSERT_FALSE(roots.empty());

    for (const QSize windowSize : kvfit::windowSizes()) {
        resizeTo(windowSize);
        // Called after resizeTo, so the window already has its new size when it is handed over.
        KvWindowMetrics::setMainWindow(window.get());

        // The screens the application opens by name.
        visit(KvRoutes::home);
        visit(KvRoutes::preorderScreen);
        // Screens opened by name get no arguments, so what they show is put into these static
        // fields before the push: the catalog for the products screen, the product and its source
        // for each sheet.
        StaticBreadCrumpManager::catalogList = roots.front().categories;
        visit(KvRoutes::productsScreen);
        for (const qint64 product : {101, 201, 301, 102, 403, 501}) {
            StaticBreadCrumpManager::lastProductId = product;
            StaticBreadCrumpManager::lastSource = QStringLiteral("category");
            visit(KvRoutes::productSheet);
        }
        for (const QString &route : {KvRoutes::loginScreen, KvRoutes::accountProfile, KvRoutes::myOrdersList,
                                     KvRoutes::promotionsScreen, KvRoutes::projectScreen, KvRoutes::activePromotions})
            visit(route);

        // The choice screens along the shop's road.
        struct Road {
            // A product and the position of the variant button to press. Product 101 comes twice,
            // as its buttons 0 and 1 are both followed.
            qint64 product;
            int variant;
        };
        for (const Road &r : {Road{101, 0}, Road{101, 1}, Road{102, 0}, Road{402, 0}, Road{301, 0}, Road{201, 0}}) {
            StaticBreadCrumpManager::lastProductId = r.product;
            StaticBreadCrumpManager::lastSource = QStringLiteral("category");
            auto *sheet = qobject_cast<ProductSheet *>(nav->pushNamed(KvRoutes::productSheet));
            ASSERT_TRUE(sheet);
            settle();
            // Guards the index below: variant 1 needs at least two buttons.
            ASSERT_GT(sheet->variantButtons().size(), r.variant);
            sheet->variantButtons()[r.variant]->click();
            // check settles as well, but its label reads nav->top() before check begins, so the
            // next screen has to be up by now.
            settle();
            check(window.get(), QStringLiteral("after-%1-%2-%3")
                                    .arg(r.product)
                                    .arg(r.variant)
                                    .arg(QString::fromLatin1(nav->top()->metaObject()->className())));
            backToBase();
        }

        // The photo import screen as it starts working.
        StaticBreadCrumpManager::lastProductId = 201;
        // lastSource still holds the value set by the loop above.
        auto *prints = qobject_cast<ProductSheet *>(nav->pushNamed(KvRoutes::productSheet));
        ASSERT_TRUE(prints);
        settle();
        prints->variantButtons()[0]->click();
        settle();
        auto *source = qobject_cast<ChooseSource *>(nav->top());
        ASSERT_TRUE(source);
        // Installed before the click, so the button reaches the fake dialogs and no system file
        // dialog stops the test.
        KvPlatform::install(std::make_unique<FakeFileDialogs>());
        source->getMyDeviceButton()->click();
        // The import screen has to be on top as soon as click returns. No settle here: running
        // events freely would let the import go on past its start.
        ASSERT_TRUE(qobject_cast<ChoosePhotos *>(nav->top()));
        // Layout requests alone are sent, leaving other events queued. Laying out a parent can
        // post new requests for its children, hence more than one round.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        checkNow(window.get(), QStringLiteral("import"));
        backToBase();

        // The login's e-mail field, as a customer who is not logged in
        // sees it (the screen's header has read the stored customer once
        // it has settled), with an address typed in.
        auto *login = qobject_cast<LoginScreen *>(nav->pushNamed(KvRoutes::loginScreen));
        ASSERT_TRUE(login);
        settle();
        // The flag is static and outlives the screen, so its value is kept and put back for the
        // next views and sizes.
        const bool wasLogged = ConstantsKv::userIsLogged;
        ConstantsKv::userIsLogged = false;
        login->openEmailPanel();
        // isVisibleTo asks whether the panel would show along with the window, whatever the state
        // of the window itself.
        ASSERT_TRUE(login->emailPanel()->isVisibleTo(window.get()));
        QTest::keyClicks(login->emailPanel()->emailInput()->lineEdit(), QStringLiteral("mario.rossi@example.com"));
        check(window.get(), QStringLiteral("login-email"));
        // Asked again because check runs events: had they hidden the panel, its fields would not
        // have been measured as the customer sees them.
        EXPECT_TRUE(login->emailPanel()->isVisibleTo(window.get())) << "checked while shown";
        backToBase();
        ConstantsKv::userIsLogged = wasLogged;

        // The composition choice, with automatic composition allowed and
        // refused for too few photos (its message shows under the cards).
        for (const qint64 minimum : {0, 20}) {
            ChooseComposerType::Args args;
            args.folderProject = QStringLiteral("progettoScelta");
            args.product.description = QStringLiteral("Fotolibro Classico");
            args.variant.idProduct = 1011;
            args.variant.photoType = 3;
            args.variant.doShowAutocompose = 1;
            // The one argument that differs between the two rounds; it also ends the label, which
            // keeps their findings and pictures apart.
            args.variant.numMinPhotos = minimum;
            auto *choice = new ChooseComposerType(args);
            nav->push(choice);
            // settle does not know this screen, so its loading is waited for here.
            ASSERT_TRUE(waitFor([&] { return !choice->isLoading(); }));
            check(window.get(), QStringLiteral("composition-choice-min%1").arg(minimum));
            backToBase();
        }

        // The contact dialog.
        auto *home = qobject_cast<Home *>(nav->pushNamed(KvRoutes::home));
        ASSERT_TRUE(home);
        settle();
        auto *header = home->findChild<Header *>();
        ASSERT_TRUE(header && header->contactButton());
        // The dialog must open without blocking and be a child of the window: it is looked up
        // right after the click, with no wait.
        QTest::mouseClick(header->contactButton(), Qt::LeftButton);
        auto *contact = window->findChild<ContactMessageDialog *>();
        ASSERT_TRUE(contact);
        // The dialog itself is the root here, so the home behind it is not measured again.
        check(contact, QStringLiteral("contact"));
        contact->reject();
        // Sends any deferred delete of the dialog, so that the next size cannot find this one
        // instead of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backToBase();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The saved projects as the demo's customers name them, their cards, and the
// clone and export dialogs that ask for a name.
TEST_F(TextFitsTest, NoTextOfTheSavedProjectsIsCut)
{
    const kvfit::AppLook look;
    storeCustomer();
    const QString root = runTask(AppLocalStorage::createFolderRoot());
    // What one card shows: its name, its product and the two states that can change its look.
    struct Saved {
        const char *name;
        const char *product;
        bool completed;
        int needChangeRatio;
    };
    // Names up to the 20 characters a card shows whole, one longer; products
    // of one, two and three words.
    const Saved saved[] = {
        {"Vacanze in Sardegna", "Fotolibro Classico", true, 0},
        {"Ricordi di famiglia", "Fotolibro Premium", false, 0},
        {"Compleanno di Sofia", "Calendario da parete", true, 0},
        {"Matrimonio Giulia e Marco", "Fotolibro Viaggi 30x20", false, 1},
        {"Natale con i nonni 24", "T-shirt personalizzata", false, 0},
        {"Gita", "Tazza", true, 0},
    };
    std::vector<Json> list;
    int n = 0;
    for (const Saved &s : saved) {
        ProjectComposerModel p;
        // The counter is padded to five digits, so the first folder ends in 00001 and each project
        // has its own.
        p.kvFolderProject = QStringLiteral("20261218%1").arg(++n, 5, 10, QLatin1Char('0'));
        // The folder name is joined to the root as it stands, with no separator added between
        // them.
        QDir().mkpath(root + p.kvFolderProject);
        p.projectName = QString::fromUtf8(s.name);
        p.product.description = QString::fromUtf8(s.product);
        p.dataProject = QStringLiteral("18/12/2026");
        p.isCompleted = s.completed ? 1 : 0;
        p.need_change_ratio = s.needChangeRatio;
        list.push_back(p.toJson());
    }
    // Stored before any screen opens and once for all sizes; nothing below should change the list.
    runTask(StaticFunctionComposer::setProjectStorage(list));

    for (const QSize windowSize : kvfit::windowSizes()) {
        resizeTo(windowSize);
        auto *screen = qobject_cast<ProjectScreen *>(nav->pushNamed(KvRoutes::projectScreen));
        ASSERT_TRUE(screen);
        // settle does not wait for this screen's list, so the six rows are awaited here; with
        // fewer, cards would go unmeasured.
        ASSERT_TRUE(waitFor([&] { return screen->model()->rowCount() == int(std::size(saved)); }));
        check(window.get(), QStringLiteral("projects"));
        // check sees widgets, while the cards' texts are painted, so they need this second pass.
        checkProjectCards(screen, QStringLiteral("projects"));

        // Both dialogs get the first saved project, read back from the same JSON that was stored.
        const ProjectComposerModel project = ProjectComposerModel::fromJson(list.front());
        for (const bool clone : {true, false}) {
            const QString what = clone ? QStringLiteral("clone-dialog") : QStringLiteral("export-dialog");
            ProjectNameDialog *dialog = clone ? screen->clonaProject(project) : screen->exportProject(project);
            ASSERT_TRUE(dialog) << what.toStdString();
            // A dialog not yet shown may not have its final layout, so measuring waits until it is
            // visible.
            ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); })) << what.toStdString();
            check(dialog, what);
            // Rejected, not accepted, so that the saved list still has its six projects at the
            // next size.
            dialog->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        backToBase();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}
