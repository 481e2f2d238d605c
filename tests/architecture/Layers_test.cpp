// The layer rule of the library, checked on every include of app/.
//
// From the bottom: platform and config; utils and the records; services;
// the composer (the project store and the editor's working document);
// widgets and screens; main. A file may include files of its own layer and
// of the layers below it. The few edges the design forces upward are named
// below with their reason; anything else fails here.

#include "architecture/ArchitectureRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

enum Layer { Bottom, UtilsAndRecords, Services, Composer, WidgetsAndScreens, Main };

const char *layerName(Layer l)
{
    static const char *names[] = {"platform/config", "utils/records",   "services",
                                  "composer",        "widgets/screens", "main"};
    return names[l];
}

struct LayerRule {
    const char *pattern;
    Layer layer;
};

// First match wins, so the narrow patterns come before their folder's.
const LayerRule kLayerRules[] = {
    {"main/*", Main},
    // The editor's screens, panels and views live beside the composer's
    // logic; they are screens.
    {"composer/widgets/LayoutManagement*", Composer},
    {"composer/ComposerScreen*", WidgetsAndScreens},
    {"composer/parts/*", WidgetsAndScreens},
    {"composer/ComposerPreviewRun*", WidgetsAndScreens},
    {"composer/panels/*", WidgetsAndScreens},
    {"composer/stylePanels/*", WidgetsAndScreens},
    {"composer/optionScreens/*", WidgetsAndScreens},
    {"composer/MultipleView*", WidgetsAndScreens},
    {"composer/ChooseComposerType*", WidgetsAndScreens},
    {"composer/widgets/KvPositioned*", UtilsAndRecords},
    {"composer/widgets/*", WidgetsAndScreens},
    {"composer/canvas/*", WidgetsAndScreens},
    {"composer/CallBackComposer*", WidgetsAndScreens},
    {"composer/models/*", UtilsAndRecords},
    {"composer/*", Composer},
    // Records kept in screen folders. The cart service keeps cart lines and
    // their projects together, so it stands on the project store.
    {"screens/widgets/preorder/ModelItemPreOrder*", UtilsAndRecords},
    {"screens/widgets/preorder/KvCartRules*", UtilsAndRecords},
    {"screens/widgets/preorder/KvCart*", Composer},
    {"screens/Home/MessageData*", UtilsAndRecords},
    {"screens/*", WidgetsAndScreens},
    {"widgets/*", WidgetsAndScreens},
    {"generik_widget/*", WidgetsAndScreens},
    {"plugin/kv_box_transform_view/*", WidgetsAndScreens},
    {"plugin/kv_box_transform/*", UtilsAndRecords},
    {"catalogs/StaticProductList*", UtilsAndRecords},
    {"catalogs/StaticMessageDataList*", UtilsAndRecords},
    {"catalogs/*", Services},
    // The photo import screen, which the layout keeps among the services.
    {"services/ChoosePhotos*", WidgetsAndScreens},
    {"services/models/*", UtilsAndRecords},
    {"services/*", Services},
    {"utils/*", UtilsAndRecords},
    {"theme/*", UtilsAndRecords},
    {"platform/*", Bottom},
    {"config/*", Bottom},
    {"resources/*", Bottom},
};

std::optional<Layer> layerOf(const QString &path)
{
    for (const LayerRule &r : kLayerRules)
        if (archGlobMatch(QString::fromLatin1(r.pattern), path))
            return r.layer;
    return std::nullopt;
}

struct LayerException {
    const char *from;
    const char *to;
    const char *why;
};

// Upward edges the design forces.
const LayerException kLayerExceptions[] = {
    {"config/ConstantsKv.h", "services/models/AppSetupModel.h",
     "the process-wide flags hold the app setup record the start sequence fetches"},
    {"config/*", "utils/KvJson.h", "the strict JSON helpers include nothing of the application"},
    {"config/*", "utils/KvError.h", "the error types include nothing of the application"},
    {"platform/*", "utils/KvJson.h", "the strict JSON helpers include nothing of the application"},
    {"platform/*", "utils/KvFiles.h", "atomic writes and path checks include nothing of the application"},
    {"utils/KvDataLog.cpp", "services/RestEndpoint.h", "remote log records post to the backend's address"},
    {"utils/KvSendMail.cpp", "services/RestEndpoint.h", "the mail request posts to the backend's address"},
    {"utils/SetStatApp.cpp", "services/RestEndpoint.h", "the statistics post to the backend's address"},
    {"utils/KvAccessToken.cpp", "services/EndpointCall.h", "the application token is obtained from the backend"},
    {"utils/KvSession.cpp", "services/EndpointCall.h", "logging out tells the backend"},
    {"utils/StaticClass.cpp", "widgets/*", "the message dialogs every layer shows are views"},
    {"utils/StaticClass.cpp", "screens/widgets/common/*", "the message dialogs every layer shows are views"},
    {"utils/SimpleModal.*", "widgets/*", "the simple modal is a view every layer opens"},
    {"utils/SimpleModal.*", "screens/widgets/common/*", "the simple modal is a view every layer opens"},
};

const LayerException *exceptionFor(const QString &from, const QString &to)
{
    for (const LayerException &e : kLayerExceptions)
        if (archGlobMatch(QString::fromLatin1(e.from), from) && archGlobMatch(QString::fromLatin1(e.to), to))
            return &e;
    return nullptr;
}

struct Edge {
    QString from;
    QString to;
};

// Every include of app/ that names a file of app/, quoted or in angle
// brackets, as paths relative to app/ (a quoted include relative to the
// including file is resolved too).
std::vector<Edge> appIncludes(const QString &root)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re"));
    std::vector<Edge> out;
    const QDir base(root);
    QDirIterator it(root, archSourceFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString from = base.relativeFilePath(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = include.match(in.readLine());
            if (!m.hasMatch())
                continue;
            const bool quoted = m.captured(1) == QLatin1String("\"");
            const QString named = m.captured(2);
            QString to;
            if (QFileInfo::exists(base.filePath(named)))
                to = QDir::cleanPath(named);
            else if (const QString beside = QFileInfo(path).dir().filePath(named); quoted && QFileInfo::exists(beside))
                to = base.relativeFilePath(QDir::cleanPath(beside));
            if (!to.isEmpty() && to != from)
                out.push_back({from, to});
        }
    }
    return out;
}

// The edges that break the rule, one line each.
QStringList violations(const std::vector<Edge> &edges, QSet<const LayerException *> *used = nullptr)
{
    QStringList out;
    for (const Edge &e : edges) {
        const std::optional<Layer> from = layerOf(e.from);
        const std::optional<Layer> to = layerOf(e.to);
        if (!from || !to) {
            out << QStringLiteral("no layer for %1").arg(!from ? e.from : e.to);
            continue;
        }
        if (*to <= *from)
            continue;
        if (const LayerException *x = exceptionFor(e.from, e.to)) {
            if (used)
                used->insert(x);
            continue;
        }
        out << QStringLiteral("%1 (%2) includes %3 (%4)")
                   .arg(e.from, QString::fromLatin1(layerName(*from)), e.to, QString::fromLatin1(layerName(*to)));
    }
    return out;
}

// Inside the screens layer: a screen opens another by its route name or
// through the openers, never by its class, so that a change to one screen
// rebuilds that screen alone.
struct Screen {
    const char *header;
    // The files that make up the screen itself.
    const char *own;
};

const Screen kScreens[] = {
    {"screens/Home/Home.h", "screens/Home/*"},
    {"screens/PreOrderScreen.h", "screens/PreOrderScreen*"},
    {"screens/ProductsScreen.h", "screens/ProductsScreen*"},
    {"screens/ProductSheet.h", "screens/ProductSheet*"},
    {"screens/RelatedProductsScreen.h", "screens/RelatedProductsScreen*"},
    {"screens/CropFillScreen.h", "screens/CropFillScreen*"},
    {"screens/LoginScreen.h", "screens/LoginScreen.*"},
    {"screens/LoginScreenPolling.h", "screens/LoginScreenPolling*"},
    {"screens/AccountProfileScreen.h", "screens/AccountProfile*"},
    {"screens/MyOrdersListScreen.h", "screens/MyOrdersListScreen*"},
    {"screens/OrderDetail.h", "screens/OrderDetail*"},
    {"screens/PromotionsScreen.h", "screens/PromotionsScreen*"},
    {"screens/ActivePromotionsListScreen.h", "screens/ActivePromotionsListScreen*"},
    {"screens/ProjectScreen.h", "screens/ProjectScreen*"},
    {"screens/SendPhotosScreen.h", "screens/SendPhotosScreen*"},
    {"screens/ChooseSource.h", "screens/ChooseSource*"},
    {"services/ChoosePhotos.h", "services/ChoosePhotos*"},
    {"composer/ChooseComposerType.h", "composer/ChooseComposerType*"},
    {"composer/ComposerScreen.h", "composer/ComposerScreen*"},
    {"composer/MultipleView.h", "composer/MultipleView*"},
    {"composer/optionScreens/OptionsProductScreen.h", "composer/optionScreens/OptionsProductScreen*"},
    {"composer/optionScreens/OptionsFashionScreen.h", "composer/optionScreens/OptionsFashionScreen*"},
    {"composer/optionScreens/OptionsProfessionalScreen.h", "composer/optionScreens/OptionsProfessionalScreen*"},
    {"composer/optionScreens/ThemesProductScreen.h", "composer/optionScreens/ThemesProductScreen*"},
    {"composer/optionScreens/SubThemesProductScreen.h", "composer/optionScreens/SubThemesProductScreen*"},
};

// The files that may still include a screen that is not theirs.
const LayerException kScreenIncludes[] = {
    {"screens/KvOpen.cpp", "*", "the openers: the one place that builds a screen with its records"},
    {"main/MainInit.cpp", "*", "the named-route table builds the screens opened without records"},
    {"composer/CallBackComposer.cpp", "composer/ComposerScreen.h",
     "the open editor's callback record reaches the editor it belongs to"},
    {"composer/widgets/KvContextMenu.cpp", "composer/ComposerScreen.h", "the editor's menus run the editor's commands"},
    {"composer/parts/*", "composer/ComposerScreen.h", "the editor's parts work on the editor that made them"},
    {"composer/ComposerPreviewRun.cpp", "composer/ComposerScreen.h",
     "the editor's preview run shows the editor's pages and hands its project to the cart"},
    {"composer/ComposerPreviewRun.cpp", "composer/MultipleView.h",
     "the editor awaits its own page overview, which hands back the page to show"},
};

const Screen *screenOf(const QString &header)
{
    for (const Screen &screen : kScreens)
        if (header == QLatin1String(screen.header))
            return &screen;
    return nullptr;
}

// The includes of a screen's header by a file that is not that screen's.
QStringList screenViolations(const std::vector<Edge> &edges, QSet<const LayerException *> *used = nullptr)
{
    QStringList out;
    for (const Edge &e : edges) {
        const Screen *screen = screenOf(e.to);
        if (!screen || archGlobMatch(QString::fromLatin1(screen->own), e.from))
            continue;
        const LayerException *allowed = nullptr;
        for (const LayerException &x : kScreenIncludes)
            if (archGlobMatch(QString::fromLatin1(x.from), e.from) && archGlobMatch(QString::fromLatin1(x.to), e.to))
                allowed = &x;
        if (allowed) {
            if (used)
                used->insert(allowed);
            continue;
        }
        out << QStringLiteral("%1 includes the screen %2: open it by its route or through screens/KvOpen")
                   .arg(e.from, e.to);
    }
    return out;
}

TEST(Layers, PathsFallIntoTheirLayers)
{
    const std::pair<const char *, Layer> cases[] = {
        {"platform/KvPlatform.h", Bottom},
        {"utils/KvJson.h", UtilsAndRecords},
        {"services/models/ProductDetailsModel.h", UtilsAndRecords},
        {"composer/models/modelsDesign/ThemeModel.h", UtilsAndRecords},
        {"screens/widgets/preorder/ModelItemPreOrder.h", UtilsAndRecords},
        {"screens/Home/MessageData.h", UtilsAndRecords},
        {"screens/widgets/preorder/KvCartService.h", Composer},
        {"screens/widgets/preorder/ItemPreOrder.h", WidgetsAndScreens},
        {"services/EndpointCall.h", Services},
        {"catalogs/KvStaticCatalogs.h", Services},
        {"composer/StaticFunctionComposer.h", Composer},
        {"composer/widgets/LayoutManagement.h", Composer},
        {"composer/ComposerScreen.h", WidgetsAndScreens},
        {"composer/parts/ComposerInput.cpp", WidgetsAndScreens},
        {"composer/panels/PhotoPanel.h", WidgetsAndScreens},
        {"composer/widgets/PageCanvas.h", WidgetsAndScreens},
        {"composer/ChooseComposerType.h", WidgetsAndScreens},
        {"composer/canvas/ComposerCanvas.h", WidgetsAndScreens},
        {"composer/widgets/KvPositioned.h", UtilsAndRecords},
        {"services/ChoosePhotos.h", WidgetsAndScreens},
        {"screens/Home/HomeScreen.h", WidgetsAndScreens},
        {"main/MainInit.h", Main},
    };
    for (const auto &[path, layer] : cases)
        EXPECT_EQ(layerOf(QString::fromLatin1(path)), std::optional<Layer>(layer)) << path;
    EXPECT_EQ(layerOf(QStringLiteral("newfolder/Thing.h")), std::nullopt);
}

TEST(Layers, AnUpwardIncludeIsReportedUnlessNamed)
{
    const std::vector<Edge> edges = {
        {QStringLiteral("utils/AppLocalStorage.cpp"), QStringLiteral("composer/StaticFunctionComposer.h")},
        {QStringLiteral("services/EndpointCall.cpp"), QStringLiteral("widgets/Navigator.h")},
        {QStringLiteral("composer/DragDropComposer.cpp"), QStringLiteral("composer/ComposerScreen.h")},
        {QStringLiteral("newfolder/Thing.cpp"), QStringLiteral("utils/KvJson.h")},
        // Allowed: downward, same layer, a named exception.
        {QStringLiteral("composer/ComposerScreen.cpp"), QStringLiteral("composer/DragDropComposer.h")},
        {QStringLiteral("utils/KvIds.cpp"), QStringLiteral("composer/models/KvPhoto.h")},
        {QStringLiteral("utils/StaticClass.cpp"), QStringLiteral("widgets/KvModalDialog.h")},
    };
    const QStringList found = violations(edges);
    ASSERT_EQ(found.size(), 4) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(found[0],
              QStringLiteral(
                  "utils/AppLocalStorage.cpp (utils/records) includes composer/StaticFunctionComposer.h (composer)"));
    EXPECT_TRUE(found[3].startsWith(QStringLiteral("no layer for newfolder/")));
}

TEST(Layers, AScreenIncludedByAnotherScreenIsReportedUnlessNamed)
{
    const std::vector<Edge> edges = {
        {QStringLiteral("screens/ProductsScreen.cpp"), QStringLiteral("screens/ProductSheet.h")},
        {QStringLiteral("widgets/Header/Header.cpp"), QStringLiteral("screens/PreOrderScreen.h")},
        {QStringLiteral("screens/LoginScreenPolling.cpp"), QStringLiteral("screens/LoginScreen.h")},
        // Allowed: the screen's own files, the openers, the route table, a
        // named exception, and headers that are not screens.
        {QStringLiteral("screens/PreOrderScreen.cpp"), QStringLiteral("screens/PreOrderScreen.h")},
        {QStringLiteral("screens/AccountProfileForms.cpp"), QStringLiteral("screens/AccountProfileScreen.h")},
        {QStringLiteral("screens/KvOpen.cpp"), QStringLiteral("composer/ComposerScreen.h")},
        {QStringLiteral("main/MainInit.cpp"), QStringLiteral("screens/Home/Home.h")},
        {QStringLiteral("composer/ComposerPreviewRun.cpp"), QStringLiteral("composer/MultipleView.h")},
        {QStringLiteral("screens/ProductsScreen.cpp"), QStringLiteral("screens/KvOpen.h")},
        {QStringLiteral("screens/ProductsScreen.cpp"), QStringLiteral("composer/ComposerArgs.h")},
    };
    const QStringList found = screenViolations(edges);
    ASSERT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(found[0],
              QStringLiteral("screens/ProductsScreen.cpp includes the screen screens/ProductSheet.h: "
                             "open it by its route or through screens/KvOpen"));
    EXPECT_TRUE(found[2].startsWith(QStringLiteral("screens/LoginScreenPolling.cpp includes the screen")));
}

// Includes in angle brackets and headers of any extension count as well.
TEST(Layers, EveryIncludeFormAndHeaderKindIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("screens"));
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("screens/ProductSheet.h"), "#pragma once\n");
    write(QStringLiteral("screens/KvOpen.h"), "#pragma once\n");
    write(QStringLiteral("screens/Helpers.hpp"), "#include <screens/ProductSheet.h>\n#include <QWidget>\n");
    write(QStringLiteral("screens/Inline.inl"), "  #  include \"ProductSheet.h\"\n#include <KvOpen.h>\n");
    std::vector<Edge> edges = appIncludes(dir.path());
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.from < b.from; });
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].from, QStringLiteral("screens/Helpers.hpp"));
    EXPECT_EQ(edges[0].to, QStringLiteral("screens/ProductSheet.h"));
    // Quoted: found beside the including file; angle brackets: only from the root.
    EXPECT_EQ(edges[1].from, QStringLiteral("screens/Inline.inl"));
    EXPECT_EQ(edges[1].to, QStringLiteral("screens/ProductSheet.h"));
}

TEST(Layers, ScreensOpenEachOtherOnlyThroughTheOpeners)
{
    const std::vector<Edge> edges = appIncludes(archAppRoot());
    ASSERT_GT(edges.size(), 100u) << "app/ not found at " << archAppRoot().toStdString();
    QSet<const LayerException *> used;
    const QStringList found = screenViolations(edges, &used);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    for (const LayerException &e : kScreenIncludes)
        EXPECT_TRUE(used.contains(&e)) << "unused exception " << e.from << " -> " << e.to;
    // Every screen named here still exists.
    for (const Screen &screen : kScreens)
        EXPECT_TRUE(QFileInfo::exists(QDir(archAppRoot()).filePath(QString::fromLatin1(screen.header)))) << screen.header;
    // The openers build screens and nothing else, so a view they include is
    // a screen this table must name, or the rule would not guard it.
    const QStringList navigation = {QStringLiteral("screens/KvOpen.h"), QStringLiteral("widgets/KvNavigate.h"),
                                    QStringLiteral("widgets/Navigator.h")};
    for (const Edge &e : edges) {
        if (e.from == QLatin1String("screens/KvOpen.cpp") && layerOf(e.to) == WidgetsAndScreens
            && !navigation.contains(e.to)) {
            EXPECT_TRUE(screenOf(e.to)) << "the openers build " << e.to.toStdString() << ", which is not named a screen";
        }
    }
}

TEST(Layers, TheLibraryKeepsTheRule)
{
    const std::vector<Edge> edges = appIncludes(archAppRoot());
    ASSERT_GT(edges.size(), 100u) << "app/ not found at " << archAppRoot().toStdString();
    QSet<const LayerException *> used;
    const QStringList found = violations(edges, &used);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    // An exception no include needs any more goes, so the list stays true.
    for (const LayerException &e : kLayerExceptions)
        EXPECT_TRUE(used.contains(&e)) << "unused exception " << e.from << " -> " << e.to;
}

// A rule that names no file any more is a dead path: it goes too.
TEST(Layers, EveryRuleNamesAFileOfTheLibrary)
{
    const QDir base(archAppRoot());
    QStringList paths;
    QDirIterator it(archAppRoot(), archSourceFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << base.relativeFilePath(it.next());
    ASSERT_GT(paths.size(), 100) << "app/ not found at " << archAppRoot().toStdString();
    for (const LayerRule &r : kLayerRules) {
        const QString pattern = QString::fromLatin1(r.pattern);
        EXPECT_TRUE(std::any_of(paths.cbegin(), paths.cend(), [&](const QString &p) { return archGlobMatch(pattern, p); }))
            << "no file for the rule " << r.pattern;
    }
}

} // namespace
