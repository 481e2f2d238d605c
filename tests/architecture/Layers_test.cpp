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
#include <functional>
#include <map>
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
    {"composer/ComposerHandOver*", WidgetsAndScreens},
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
    {"screens/PhotoIntakeArgs*", UtilsAndRecords},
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
//
// A screen is known by what it is, not by a list: a class of app/ that is
// handed to the navigator (built in a push, a replace or a push for a
// result, directly or through a named value or builder) or registered as a
// route (built in the route table, or through its fromRoute()). Its own files
// are its header and the files that define its members.
struct Screen {
    QString name;
    QString header;
    QStringList own;
};

struct SourceFile {
    QString path; // relative to app/
    QString text;
};

std::vector<SourceFile> sourceFiles(const QString &root)
{
    std::vector<SourceFile> out;
    const QDir base(root);
    QDirIterator it(root, archSourceFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.push_back({base.relativeFilePath(path), QString::fromUtf8(file.readAll())});
    }
    std::sort(out.begin(), out.end(), [](const SourceFile &a, const SourceFile &b) { return a.path < b.path; });
    return out;
}

bool isHeader(const QString &path)
{
    return !path.endsWith(QLatin1String(".cpp")) && !path.endsWith(QLatin1String(".cc"));
}

// The header that declares each class of app/ with a base.
QHash<QString, QString> classHeaders(const std::vector<SourceFile> &files)
{
    static const QRegularExpression declared(
        QStringLiteral(R"re(^\s*class\s+(?:[A-Z][A-Z0-9_]*_EXPORT\s+)?(\w+)(?:\s+final)?\s*:\s*(?:public|protected|private)\s)re"),
        QRegularExpression::MultilineOption);
    QHash<QString, QString> out;
    for (const SourceFile &f : files) {
        if (!isHeader(f.path))
            continue;
        for (auto m = declared.globalMatch(f.text); m.hasNext();)
            out.insert(m.next().captured(1), f.path);
    }
    return out;
}

// The text as the compiler reads it: comments gone, string and character
// literals emptied (a push written in a comment or a text is no push).
QString codeOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                   && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_')))) {
            // R"delim( ... )delim"
            const qsizetype open = text.indexOf(QLatin1Char('('), i + 2);
            if (open < 0) {
                i = n;
                continue;
            }
            const QString closing = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = text.indexOf(closing, open + 1);
            i = close < 0 ? n : close + closing.size();
            out += QLatin1String("\"\"");
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n'))
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            i = j + 1;
            out += c;
            out += c;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The statements of a text read by codeOnly, each on one line: a call that
// the formatter splits over several lines reads as one.
QStringList statementsOf(const QString &code)
{
    static const QRegularExpression space(QStringLiteral(R"re(\s+)re"));
    QStringList out;
    for (QString statement : code.split(QLatin1Char(';'))) {
        statement.replace(space, QStringLiteral(" "));
        out << statement.trimmed();
    }
    return out;
}

// The function or named lambda whose body holds `at`, skipping the blocks of
// control statements; empty for an unnamed lambda or none.
QString enclosingFunction(const QString &code, qsizetype at)
{
    static const QRegularExpression control(
        QStringLiteral(R"re(^(?:\}\s*)?(?:if|for|while|switch|catch|else|do|try)\b)re"));
    static const QRegularExpression lambda(QStringLiteral(R"re((\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^)]*\))?[^=]*$)re"));
    static const QRegularExpression function(QStringLiteral(R"re((\w+)\s*\()re"));
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = code[i];
        if (c == QLatin1Char('}')) {
            ++depth;
        } else if (c == QLatin1Char('{') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char('{')) {
            // The head of this block: back to the previous statement's end.
            qsizetype from = i - 1;
            while (from >= 0 && code[from] != QLatin1Char(';') && code[from] != QLatin1Char('{')
                   && code[from] != QLatin1Char('}'))
                --from;
            const QString head = code.mid(from + 1, i - from - 1).simplified();
            if (control.match(head).hasMatch())
                continue;
            if (const QRegularExpressionMatch m = lambda.match(head); m.hasMatch())
                return m.captured(1);
            if (head.contains(QLatin1Char('[')))
                return {};
            const QRegularExpressionMatch f = function.match(head);
            return f.hasMatch() ? f.captured(1) : QString();
        }
    }
    return {};
}

// Factories: the functions and named lambdas that return a new object of a
// class, or what another factory returns, by name, over all the `codes`
// (a factory may be defined in one file and called in another).
QHash<QString, QSet<QString>> factoriesOf(const QStringList &codes)
{
    static const QRegularExpression returnsNew(QStringLiteral(R"re(\breturn\s+new\s+(\w+))re"));
    static const QRegularExpression returnsCall(
        QStringLiteral(R"re(\breturn\s+(?:\w+\s*(?:::|->|\.)\s*)*(\w+)\s*\()re"));
    QHash<QString, QSet<QString>> out;
    std::vector<std::pair<QString, QString>> calls; // (caller, called)
    for (const QString &code : codes) {
        for (auto m = returnsNew.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            if (const QString name = enclosingFunction(code, r.capturedStart()); !name.isEmpty())
                out[name].insert(r.captured(1));
        }
        for (auto m = returnsCall.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            if (const QString name = enclosingFunction(code, r.capturedStart());
                !name.isEmpty() && name != r.captured(1))
                calls.emplace_back(name, r.captured(1));
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[caller, called] : calls) {
            const auto it = out.constFind(called);
            if (it == out.constEnd())
                continue;
            const QSet<QString> made = *it;
            QSet<QString> &mine = out[caller];
            const qsizetype before = mine.size();
            mine.unite(made);
            grew = grew || mine.size() != before;
        }
    }
    return out;
}

// The classes a file hands to the navigator or registers as a route, read
// statement by statement: built in the push itself (`push(new X(...))`, over
// as many lines as it takes), through a factory of `factories` or of the
// file itself (`push(makeX(...))`), or in a row of the route table.
QSet<QString> navigatedClasses(const QString &text, const QHash<QString, QSet<QString>> &known = {})
{
    static const QRegularExpression navigatorCall(
        QStringLiteral(R"re(\b(?:push|pushForResult|replace|replaceTop)\s*\()re"));
    static const QRegularExpression built(QStringLiteral(R"re(\bnew\s+(\w+)|\b(\w+)::fromRoute\s*\()re"));
    static const QRegularExpression routeRow(QStringLiteral(R"re(\breturn\s+new\s+(\w+))re"));
    static const QRegularExpression called(QStringLiteral(R"re(\b(\w+)\s*\()re"));
    // A screen built into a named value or builder first: `x = new X`, `make = [&] { return new X`.
    static const QRegularExpression named(
        QStringLiteral(R"re((\w+)\s*=\s*(?:\[[^\]]*\]\s*\{\s*return\s+)?new\s+(\w+))re"));
    const QString code = codeOnly(text);
    QHash<QString, QSet<QString>> factories = factoriesOf({code});
    for (auto it = known.constBegin(); it != known.constEnd(); ++it)
        factories[it.key()].unite(it.value());
    QSet<QString> out;
    for (const QString &statement : statementsOf(code)) {
        const bool handed = navigatorCall.match(statement).hasMatch();
        for (auto m = built.globalMatch(statement); m.hasNext();) {
            const QRegularExpressionMatch b = m.next();
            if (b.capturedLength(2) > 0)
                out.insert(b.captured(2));
            else if (handed)
                out.insert(b.captured(1));
        }
        if (handed)
            for (auto m = called.globalMatch(statement); m.hasNext();)
                if (const auto it = factories.constFind(m.next().captured(1)); it != factories.constEnd())
                    out.unite(*it);
        if (statement.contains(QLatin1String("KvRoutes::")))
            for (auto m = routeRow.globalMatch(statement); m.hasNext();)
                out.insert(m.next().captured(1));
    }
    for (auto m = named.globalMatch(code); m.hasNext();) {
        const QRegularExpressionMatch n = m.next();
        const QRegularExpression used(
            QStringLiteral(R"re(\b(?:push|pushForResult|replace|replaceTop)\s*\((?:\s*\w+\s*,)?\s*%1\s*[,)])re")
                .arg(n.captured(1)));
        if (used.match(code).hasMatch())
            out.insert(n.captured(2));
    }
    return out;
}

std::vector<Screen> screensOf(const std::vector<SourceFile> &files)
{
    const QHash<QString, QString> headers = classHeaders(files);
    QStringList codes;
    for (const SourceFile &f : files)
        codes << codeOnly(f.text);
    const QHash<QString, QSet<QString>> factories = factoriesOf(codes);
    QSet<QString> names;
    for (const SourceFile &f : files)
        names.unite(navigatedClasses(f.text, factories));
    // One header may declare more than one screen: they share their files.
    std::map<QString, Screen> byHeader;
    for (const QString &name : names) {
        if (!headers.contains(name))
            continue;
        Screen &screen = byHeader[headers.value(name)];
        screen.header = headers.value(name);
        screen.name = screen.name.isEmpty() ? name : std::min(screen.name, name);
        const QRegularExpression member(
            QStringLiteral(R"re(^\S[^\n]*\b%1::~?\w+\s*\()re").arg(name), QRegularExpression::MultilineOption);
        for (const SourceFile &f : files)
            if ((f.path == screen.header || member.match(f.text).hasMatch()) && !screen.own.contains(f.path))
                screen.own << f.path;
    }
    std::vector<Screen> out;
    for (auto &[header, screen] : byHeader) {
        screen.own.sort();
        out.push_back(std::move(screen));
    }
    return out;
}

// The files that may still include a screen that is not theirs.
const LayerException kScreenIncludes[] = {
    {"screens/KvOpen.cpp", "*", "the openers: the one place that builds a screen with its records"},
    {"main/MainInit.cpp", "*", "the named-route table builds the screens opened without records"},
    {"composer/CallBackComposer.cpp", "composer/ComposerScreen.h",
     "the open editor's callback record reaches the editor it belongs to"},
    {"composer/widgets/KvContextMenu.cpp", "composer/ComposerScreen.h", "the editor's menus run the editor's commands"},
    {"composer/ComposerPreviewRun.cpp", "composer/ComposerScreen.h",
     "the editor's preview run shows the editor's pages and hands its project to the cart"},
    {"composer/ComposerHandOver.cpp", "composer/ComposerScreen.h",
     "the editor's door hands a book on from the editor that holds it to the one that continues it"},
    {"composer/ComposerPreviewRun.cpp", "composer/MultipleView.h",
     "the editor awaits its own page overview, which hands back the page to show"},
};

const Screen *screenOf(const std::vector<Screen> &screens, const QString &header)
{
    for (const Screen &screen : screens)
        if (header == screen.header)
            return &screen;
    return nullptr;
}

// The includes of a screen's header by a file that is not that screen's.
QStringList screenViolations(const std::vector<Screen> &screens, const std::vector<Edge> &edges,
                             QSet<const LayerException *> *used = nullptr)
{
    QStringList out;
    for (const Edge &e : edges) {
        const Screen *screen = screenOf(screens, e.to);
        if (!screen || screen->own.contains(e.from))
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

// A scratch copy of a few files: a screen is found by how it is opened, and
// a screen opened directly by another fails, whatever its name.
TEST(Layers, AScreenIncludedByAnotherScreenIsReportedUnlessNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : {"screens", "main", "widgets", "composer"})
        root.mkpath(QString::fromLatin1(folder));
    const auto write = [&](const char *name, const char *text) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("widgets/Navigator.h", "#pragma once\nclass Navigator : public QStackedWidget {};\n");
    write("widgets/Badge.h", "#pragma once\nclass Badge : public QWidget {};\n");
    // Opened directly by another screen: the fault the rule is for.
    write("screens/Scratch.h", "#pragma once\nclass Scratch : public QWidget {\npublic:\n    Scratch();\n};\n");
    write("screens/ScratchRows.cpp", "#include \"screens/Scratch.h\"\nvoid Scratch::fill()\n{\n}\n");
    write("screens/Shelf.h", "#pragma once\nclass Shelf final : public QWidget {};\n");
    write("screens/Shelf.cpp",
          "#include \"screens/Shelf.h\"\n#include \"screens/Scratch.h\"\n#include \"screens/Tray.h\"\n"
          "#include \"widgets/Badge.h\"\n#include \"widgets/Navigator.h\"\n"
          "void Shelf::open()\n{\n    auto *badge = new Badge(this);\n    Navigator::of(this)->push(new "
          "Scratch());\n}\n");
    // Built into a named value, then handed over.
    write("screens/Tray.h", "#pragma once\nclass Tray : public QWidget {};\n");
    write("composer/Run.cpp",
          "#include \"screens/Tray.h\"\n#include \"screens/Shelf.h\"\n"
          "void run()\n{\n    QWidget *tray = new Tray();\n    nav->pushForResult(tray);\n}\n");
    // Registered as routes.
    write("main/MainInit.cpp",
          "#include \"screens/Shelf.h\"\n#include \"screens/Scratch.h\"\n"
          "    {KvRoutes::shelf, [] { return new Shelf(); }},\n    {KvRoutes::home, [] { return Home::fromRoute(); "
          "}},\n");
    write("screens/Home.h", "#pragma once\nclass Home : public QWidget {};\n");
    write("screens/KvOpen.cpp", "#include \"screens/Home.h\"\n");

    const std::vector<SourceFile> files = sourceFiles(dir.path());
    const std::vector<Screen> screens = screensOf(files);
    QStringList names;
    for (const Screen &screen : screens)
        names << screen.name;
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("Home Scratch Shelf Tray"));
    EXPECT_EQ(screenOf(screens, QStringLiteral("screens/Scratch.h"))->own,
              QStringList({QStringLiteral("screens/Scratch.h"), QStringLiteral("screens/ScratchRows.cpp")}));

    QStringList found = screenViolations(screens, appIncludes(dir.path()));
    found.sort();
    ASSERT_EQ(found.size(), 4) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(found[0],
              QStringLiteral("composer/Run.cpp includes the screen screens/Shelf.h: "
                             "open it by its route or through screens/KvOpen"));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("composer/Run.cpp includes the screen screens/Tray.h")));
    EXPECT_TRUE(found[2].startsWith(QStringLiteral("screens/Shelf.cpp includes the screen screens/Scratch.h")));
    EXPECT_TRUE(found[3].startsWith(QStringLiteral("screens/Shelf.cpp includes the screen screens/Tray.h")));
}

// The finder reads statements, not lines: a push that the formatter splits
// over lines, a push through a factory (here or in another file) and a route
// row over two lines are found; a push in a comment or a text, and a class
// built beside a push in another statement, are not.
TEST(Layers, TheScreenFinderReadsStatementsAndFactories)
{
    const QHash<QString, QSet<QString>> elsewhere = factoriesOf({codeOnly(QStringLiteral(
        "QWidget *KvMakers::sheetFor(const Args &args)\n{\n    if (args.ok) {\n        return new Sheet(args);\n"
        "    }\n    return nullptr;\n}\n"))});
    struct Case {
        const char *name;
        const char *text;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"push split over two lines",
         "void Shelf::open()\n{\n    Navigator::of(this)->push(\n        new ProductSheet(m_args.productId, "
         "QStringLiteral(\"category\"), m_args.guidParentInPreOrder));\n}\n",
         {QStringLiteral("ProductSheet")}},
        {"push with its arguments on three lines",
         "void Shelf::open()\n{\n    nav->replace(this,\n                 new Tray(a,\n                          "
         "b));\n}\n",
         {QStringLiteral("Tray")}},
        {"push through a factory of the file",
         "namespace {\nQWidget *makeTray(int n)\n{\n    return new Tray(n);\n}\n}\n"
         "void Shelf::open()\n{\n    Navigator::of(this)->push(makeTray(3));\n}\n",
         {QStringLiteral("Tray")}},
        {"push through a factory that calls a factory",
         "QWidget *makeTray(int n) { return new Tray(n); }\nQWidget *makeAny(int n) { return makeTray(n); }\n"
         "void Shelf::open()\n{\n    nav->push(\n        makeAny(3));\n}\n",
         {QStringLiteral("Tray")}},
        {"push through a named lambda factory",
         "void Shelf::open()\n{\n    const auto build = [this](int n) -> QWidget * {\n        return new Tray(n);\n"
         "    };\n    nav->push(build(2));\n}\n",
         {QStringLiteral("Tray")}},
        {"push through a factory of another file",
         "void Shelf::open()\n{\n    nav->pushForResult(KvMakers::sheetFor(\n        m_args));\n}\n",
         {QStringLiteral("Sheet")}},
        {"route row over two lines",
         "const QHash<QString, Builder> table = {\n    {KvRoutes::shelf,\n     [] { return new Shelf(); }},\n};\n",
         {QStringLiteral("Shelf")}},
        {"pushes in a comment and in a text",
         "void Shelf::open()\n{\n    // nav->push(new Tray());\n    /* nav->push(\n new Sheet()); */\n"
         "    log(QStringLiteral(\"push(new Gone())\"));\n}\n",
         {}},
        {"a class built in another statement than the push",
         "void Shelf::open()\n{\n    auto *badge = new Badge(this);\n    nav->push(\n        m_next);\n}\n",
         {}},
    };
    for (const Case &c : cases) {
        const QSet<QString> found = navigatedClasses(QString::fromLatin1(c.text), elsewhere);
        QStringList names(found.cbegin(), found.cend());
        names.sort();
        EXPECT_EQ(names, c.found) << c.name;
    }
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
    const std::vector<SourceFile> files = sourceFiles(archAppRoot());
    const std::vector<Edge> edges = appIncludes(archAppRoot());
    ASSERT_GT(edges.size(), 100u) << "app/ not found at " << archAppRoot().toStdString();
    const std::vector<Screen> screens = screensOf(files);
    // The finder still sees the screens of every kind of opening: by the
    // openers, by a route, through a named value, by another screen.
    for (const char *header :
         {"screens/OrderDetail.h", "screens/Home/Home.h", "composer/MultipleView.h", "composer/ComposerScreen.h",
          "screens/LoginScreenPolling.h", "services/ChoosePhotos.h", "composer/optionScreens/SubThemesProductScreen.h"})
        EXPECT_TRUE(screenOf(screens, QString::fromLatin1(header))) << header << " is not found a screen";
    QSet<const LayerException *> used;
    const QStringList found = screenViolations(screens, edges, &used);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    for (const LayerException &e : kScreenIncludes)
        EXPECT_TRUE(used.contains(&e)) << "unused exception " << e.from << " -> " << e.to;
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

// The library's and the host's sources whose code (comments and strings
// left out) matches `pattern`, but for those `named` lets be.
QStringList sourcesMatching(const QRegularExpression &pattern, const std::function<bool(const QString &)> &named)
{
    const QDir project(QDir::cleanPath(archAppRoot() + QStringLiteral("/..")));
    QStringList found;
    for (const char *folder : {"app", "host"}) {
        QDirIterator it(project.filePath(QString::fromLatin1(folder)), archSourceFilters(), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = project.relativeFilePath(path);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (pattern.match(codeOnly(QString::fromUtf8(file.readAll()))).hasMatch() && !named(name))
                found << name;
        }
    }
    return found;
}

// What the product draws and stores follows its settings alone: the
// environment is read by the settings (the KELVORA_* variables) and by the
// two documented switches below, nowhere else in the library or the host. A
// test or benchmark that wants another behaviour says so in its own code.
TEST(Layers, OnlyTheSettingsReadTheEnvironment)
{
    static const QRegularExpression read(QStringLiteral(
        R"re(\b(?:getenv|secure_getenv|qgetenv|qEnvironmentVariable\w*|QProcessEnvironment|environ)\b)re"));
    struct Allowed {
        const char *file;
        const char *why;
    };
    const Allowed allowed[] = {
        {"app/config/*", "the settings: defaults, file, then KELVORA_* variables"},
        {"app/theme/KvFonts.cpp", "KELVORA_FONTS_DIR, the bundled fonts' folder"},
        {"app/main/KvEntryPoint.cpp", "KELVORA_QUIT_AFTER_SHOWN_MS, the host's start check"},
    };
    const QStringList found = sourcesMatching(read, [&](const QString &name) {
        return std::any_of(std::begin(allowed), std::end(allowed),
                           [&](const Allowed &a) { return archGlobMatch(QString::fromLatin1(a.file), name); });
    });
    EXPECT_TRUE(found.isEmpty()) << "environment read in " << found.join(QStringLiteral(", ")).toStdString();
}

// One HTTP stack: every transfer goes through the transport policy of
// utils/KvCurl (its clients KvHttpPost and KvMultipartUpload), never through
// Qt Network's own HTTP client, which would carry none of its rules
// (redirects, proxy, time-outs, caps). Qt Network's disk cache, interfaces
// and host look-ups are not HTTP and stay allowed.
TEST(Layers, NoCodeReachesQtNetworkForHttp)
{
    static const QRegularExpression http(
        QStringLiteral(R"re(\b(?:QNetworkAccessManager|QNetworkReply|QNetworkRequest|QCoroNetworkReply)\b)re"));
    const auto none = [](const QString &) { return false; };
    ASSERT_FALSE(sourcesMatching(QRegularExpression(QStringLiteral(R"re(\bKvHttpPost\b)re")), none).isEmpty())
        << "app/ not found at " << archAppRoot().toStdString();
    const QStringList found = sourcesMatching(http, none);
    EXPECT_TRUE(found.isEmpty()) << "Qt Network's HTTP client in " << found.join(QStringLiteral(", ")).toStdString();
}

// The working document is installed and emptied by the editor's door alone,
// which asks the editor holding it first. The ways a test or a benchmark
// puts a document in place between its steps skip that question: no code of
// the library or the host may take them (their own header declares them).
TEST(Layers, NoCodeTakesTheTestWaysIntoTheDocument)
{
    static const QRegularExpression testWay(QStringLiteral(R"re(\b(?:clearForTests|installForTests)\s*\()re"));
    const QString declared = QStringLiteral("app/composer/DragDropComposer.h");
    ASSERT_FALSE(sourcesMatching(testWay, [](const QString &) { return false; }).isEmpty())
        << "app/ not found at " << archAppRoot().toStdString();
    EXPECT_TRUE(testWay.match(QStringLiteral("DragDropComposer::installForTests(project);")).hasMatch());
    const QStringList found = sourcesMatching(testWay, [&](const QString &name) { return name == declared; });
    EXPECT_TRUE(found.isEmpty()) << "a test-only way into the document in "
                                 << found.join(QStringLiteral(", ")).toStdString();
}

// Calls that make a window modal to Qt, under which Qt drops the close box
// of the main window: a dialog that is a window of its own holds the window
// beneath through kvHoldWindowWhileShown instead. The test main's watch sees
// every window the tests show; this sees the calls no test reaches. Qt's own
// static dialogs (QMessageBox::warning, QFileDialog::getOpenFileName...)
// always run modal.
const QRegularExpression &modalCall()
{
    static const QRegularExpression call(QStringLiteral(
        R"re(\bsetModal\s*\(\s*true\b|\bsetWindowModality\s*\(\s*Qt::(?:Window|Application)Modal\b|\bWA_ShowModal\b)re"
        R"re(|\bQMessageBox::(?:information|warning|critical|question|about|aboutQt)\s*\()re"
        R"re(|\bQ(?:File|Color|Font|Input)Dialog::get\w*\s*\(|\bQDialog::exec\b)re"
        R"re(|\w*(?:[Bb]ox|[Dd]ialog|[Pp]icker)\s*(?:\.|->)\s*exec\s*\()re"));
    return call;
}

TEST(Layers, TheModalCallsAreRecognised)
{
    const struct {
        const char *code;
        bool modal;
    } cases[] = {
        {"dialog->setModal(true);", true},
        {"d.setWindowModality(Qt::ApplicationModal);", true},
        {"w->setAttribute(Qt::WA_ShowModal);", true},
        {"QMessageBox::warning(this, t, x);", true},
        {"QFileDialog::getSaveFileName(this);", true},
        {"QColorDialog::getColor(c);", true},
        {"box.exec();", true},
        {"m_dialog->exec();", true},
        {"dialog->open();", false},
        {"dialog->setModal(false);", false},
        {"d.setWindowModality(Qt::NonModal);", false},
        {"menu.exec(QCursor::pos());", false},
        {"loop.exec();", false},
        {"QMessageBox box(QMessageBox::Critical, t, x);", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modalCall().match(QString::fromLatin1(c.code)).hasMatch(), c.modal) << c.code;
}

TEST(Layers, NoCallMakesAWindowModalToQt)
{
    const QStringList found = sourcesMatching(modalCall(), [](const QString &) { return false; });
    EXPECT_TRUE(found.isEmpty()) << "a window made modal to Qt in " << found.join(QStringLiteral(", ")).toStdString();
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
