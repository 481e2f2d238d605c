#include "widgets/KvNavigate.h"

#include "composer/ComposerScreen.h"
#include "composer/models/ProjectComposerModel.h"
#include "screens/ProductsScreen.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

namespace {
KvNavigate::ProductsOpener g_products;
KvNavigate::ComposerOpener g_composer;
} // namespace

void KvNavigate::showNotAvailable(QWidget *from)
{
    StaticClass::kvMessageDialog(from, notAvailableTitle, notAvailableText);
}

QWidget *KvNavigate::pushRoute(QWidget *from, const QString &route)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(route)) {
        showNotAvailable(from);
        return nullptr;
    }
    // Every way home closes what nothing can go back to.
    if (route == KvRoutes::home)
        return goHome(from);
    return nav->pushNamed(route);
}

QCoro::Task<QVariant> KvNavigate::pushRouteForResult(QWidget *from, QString route)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(route)) {
        showNotAvailable(from);
        co_return QVariant();
    }
    QVariant result = co_await nav->pushNamedForResult(route);
    co_return result;
}

QWidget *KvNavigate::goHome(QWidget *from)
{
    Navigator *nav = Navigator::of(from);
    if (!nav)
        return nullptr;
    QWidget *home = nav->pushNamed(KvRoutes::home);
    if (home)
        nav->closeUnreachableBeneathTop();
    return home;
}

QWidget *KvNavigate::replaceWithHome(QWidget *from)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(KvRoutes::home))
        return nullptr;
    QWidget *home = nav->buildRoute(KvRoutes::home);
    nav->replace(home, KvRoutes::home);
    nav->closeUnreachableBeneathTop();
    return home;
}

void KvNavigate::openProductsScreen(QWidget *from, const ProductsScreenArgs &args)
{
    if (g_products) {
        g_products(from, args);
        return;
    }
    Navigator *nav = Navigator::of(from);
    if (!nav)
        return;
    nav->push(new ProductsScreen({args.categories, args.subCategories, args.products, args.title}));
}

void KvNavigate::openComposer(QWidget *from, const ProjectComposerModel &project)
{
    if (g_composer) {
        g_composer(from, project);
        return;
    }
    Navigator *nav = Navigator::of(from);
    if (!nav)
        return;
    // The project was made the working document when it was loaded.
    ComposerScreen::Args args;
    args.compositionMode = 0;
    args.product = project.product;
    args.productVariation = project.productVariation;
    args.folderProject = project.kvFolderProject;
    args.kvFullVersion = project.kvFullVersion;
    args.photoList = project.kvPhotoList;
    args.productOptionsModel = project.productOptionsModel;
    args.selectedTheme = project.selectedTheme;
    args.selectedSubThemes = project.selectedSubThemes;
    args.selectedFashionOption = project.selectedFashionOption;
    nav->push(new ComposerScreen(std::move(args)));
}

void KvNavigate::setProductsOpener(ProductsOpener opener)
{
    g_products = std::move(opener);
}

void KvNavigate::setComposerOpener(ComposerOpener opener)
{
    g_composer = std::move(opener);
}

void KvNavigate::resetForTests()
{
    g_products = {};
    g_composer = {};
}
