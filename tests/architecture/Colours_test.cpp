// The colours of the user interface come from AppColors, checked on every
// source of app/ outside app/theme.
//
// A colour typed where it is used cannot be found again when the look
// changes, and two greys that should be one drift apart. Colours that are
// data (the palettes a customer picks into a project, the values a stored
// project is written with, a provider's own mark) are named below with their
// reason; anything else fails here.

#include "architecture/ArchitectureRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ColourForm {
    const char *name;
    const char *pattern;
    // Looked for inside string literals (style sheets) rather than in code.
    bool inStrings;
};

// A number of the form "0x...", decimal or hex, as one argument.
#define KV_COLOUR_NUMBER R"((?:0[xX][0-9A-Fa-f]+|\d+))"

// Every way a colour can be typed in C++ or in a style sheet. Named
// colours (Qt::white, "white" in a style sheet) say what they are and stay.
const ColourForm kColourForms[] = {
    {"a QColor from numbers",
     R"(QColor(?:\s+\w+)?\s*[({]\s*)" KV_COLOUR_NUMBER R"(\s*,\s*)" KV_COLOUR_NUMBER R"(\s*,\s*)" KV_COLOUR_NUMBER
     R"(\s*(?:,\s*)" KV_COLOUR_NUMBER R"(\s*)?[)}])",
     false},
    {"a QColor from one number", R"(QColor(?:::from\w+|\s+\w+)?\s*[({]\s*0[xX][0-9A-Fa-f]+\s*[,)}])", false},
    // A suffixed number is arithmetic (a mask, a limit), not a colour.
    {"an ARGB number", R"(\b0[xX][0-9A-Fa-f]{8}\b)", false},
    {"a qRgb of numbers",
     R"(\bqRgba?\(\s*)" KV_COLOUR_NUMBER R"(\s*,\s*)" KV_COLOUR_NUMBER R"(\s*,\s*)" KV_COLOUR_NUMBER
     R"(\s*(?:,\s*)" KV_COLOUR_NUMBER R"(\s*)?\))",
     false},
    {"a hex colour in a string", R"(#[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?\b)", true},
    {"an rgb() colour in a string", R"(\brgba?\(\s*\d[^)]*\))", true},
};

#undef KV_COLOUR_NUMBER

struct ColourException {
    const char *file;
    // A glob over the literal as typed; "*" for every colour of the file.
    const char *literal;
    const char *why;
};

const ColourException kColourExceptions[] = {
    {"composer/stylePanels/KvColorPickerPrimaries.cpp", "*",
     "the palette of the colour dialog: values the customer picks into the project"},
    {"composer/stylePanels/ColorComposerPiker.cpp", "*",
     "the editor's swatches: values the customer picks into the project, in the order stored projects number them"},
    {"composer/widgets/KvContextMenu.cpp", "0xFF*",
     "the border and line colours the menu offers: values written into the project"},
    {"composer/parts/ComposerPageCommands.cpp", "0xFFFFFFFF", "the border a new element gets, written into the project"},
    {"composer/stylePanels/TextPanelController.cpp", "QColor::fromRgba(0x00000000)",
     "the text background a reset writes into the project: transparent black, as eight zeros"},
    {"screens/widgets/login/LoginExternal.cpp", "QColor(0x*",
     "the sign-in provider's mark, drawn in the provider's own colours"},
};

struct ColourHit {
    QString file;
    int line = 0;
    QString literal;
};

// The text of a line without its comments; `inBlock` carries an open /* */
// from one line to the next. Quotes are followed so that "//" in a string
// stays.
QString colourCodeOf(const QString &line, bool &inBlock)
{
    QString out;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        if (inBlock) {
            if (c == u'*' && next == u'/') {
                inBlock = false;
                ++i;
            }
            continue;
        }
        if (inString) {
            out += c;
            if (c == u'\\' && i + 1 < line.size())
                out += line[++i];
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'/' && next == u'/')
            break;
        if (c == u'/' && next == u'*') {
            inBlock = true;
            ++i;
            continue;
        }
        if (c == u'"' && !(i > 0 && line[i - 1] == u'\''))
            inString = true;
        out += c;
    }
    return out;
}

// The line split into its code, string contents blanked, and its string
// contents alone, code blanked; both keep the line's columns.
std::pair<QString, QString> colourSplitStrings(const QString &code)
{
    QString outside = code;
    QString inside(code.size(), QLatin1Char(' '));
    bool inString = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (!inString) {
            if (c == u'"' && !(i > 0 && code[i - 1] == u'\''))
                inString = true;
            continue;
        }
        if (c == u'"') {
            inString = false;
            continue;
        }
        inside[i] = c;
        outside[i] = QLatin1Char(' ');
        if (c == u'\\' && i + 1 < code.size()) {
            ++i;
            inside[i] = code[i];
            outside[i] = QLatin1Char(' ');
        }
    }
    return {outside, inside};
}

// The colour literals of one file's text, line by line.
std::vector<ColourHit> colourLiterals(const QString &file, const QString &text)
{
    static const std::vector<std::pair<QRegularExpression, bool>> forms = [] {
        std::vector<std::pair<QRegularExpression, bool>> out;
        for (const ColourForm &f : kColourForms)
            out.emplace_back(QRegularExpression(QString::fromLatin1(f.pattern)), f.inStrings);
        return out;
    }();
    std::vector<ColourHit> out;
    bool inBlock = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const auto [outside, inside] = colourSplitStrings(colourCodeOf(lines[n], inBlock));
        std::vector<std::pair<qsizetype, qsizetype>> taken;
        for (const auto &[form, inStrings] : forms) {
            for (auto it = form.globalMatch(inStrings ? inside : outside); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype start = m.capturedStart(0);
                const bool within = std::any_of(taken.cbegin(), taken.cend(),
                                                [&](const auto &t) { return start >= t.first && start < t.second; });
                if (within)
                    continue;
                taken.emplace_back(start, m.capturedEnd(0));
                out.push_back({file, int(n + 1), m.captured(0)});
            }
        }
    }
    return out;
}

const ColourException *colourExceptionFor(const ColourHit &hit)
{
    for (const ColourException &e : kColourExceptions)
        if (archGlobMatch(QString::fromLatin1(e.file), hit.file)
            && archGlobMatch(QString::fromLatin1(e.literal), hit.literal))
            return &e;
    return nullptr;
}

// The colour literals of app/ outside app/theme, as paths relative to app/.
std::vector<ColourHit> appColourLiterals(const QString &root, int *files)
{
    std::vector<ColourHit> out;
    const QDir base(root);
    QDirIterator it(root, archSourceFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = base.relativeFilePath(path);
        if (file.startsWith(QLatin1String("theme/")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++*files;
        const std::vector<ColourHit> found = colourLiterals(file, QString::fromUtf8(f.readAll()));
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

TEST(Colours, EveryFormOfAColourLiteralIsFound)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"fill(line, QColor(0xD6, 0xD6, 0xD6));", {QStringLiteral("QColor(0xD6, 0xD6, 0xD6)")}},
        {"p.fillRect(r, QColor(0, 0, 0, 138));", {QStringLiteral("QColor(0, 0, 0, 138)")}},
        {"const QColor ink(0x42, 0x42, 0x42);", {QStringLiteral("QColor ink(0x42, 0x42, 0x42)")}},
        {"QColor c{1, 2, 3};", {QStringLiteral("QColor c{1, 2, 3}")}},
        {"const QColor kGrey = QColor::fromRgba(0xFF666666);", {QStringLiteral("QColor::fromRgba(0xFF666666)")}},
        {"QColor c(0x3D3D3D);", {QStringLiteral("QColor c(0x3D3D3D)")}},
        {"p.setBrush(QColor(0xFF3D3D3D));", {QStringLiteral("QColor(0xFF3D3D3D)")}},
        {"constexpr QRgb kBorder = 0xFFBDBDBD;", {QStringLiteral("0xFFBDBDBD")}},
        {"row[x] = qRgba(0, 0, 0, 40);", {QStringLiteral("qRgba(0, 0, 0, 40)")}},
        {R"(l->setStyleSheet(QStringLiteral("color: #3D3D3D;"));)", {QStringLiteral("#3D3D3D")}},
        {R"(QStringLiteral("#card { border: 1px solid #dddddd; }"))", {QStringLiteral("#dddddd")}},
        {R"("background: rgba(255,0,0,204);")", {QStringLiteral("rgba(255,0,0,204)")}},
        {R"(QStringLiteral("a { color: #f2f2f2; border: 1px solid #bdbdbd; }"))",
         {QStringLiteral("#f2f2f2"), QStringLiteral("#bdbdbd")}},
        // Not colours: computed values, named colours, object names, short
        // or suffixed numbers, numbers in strings, comments.
        {"p.setPen(AppColors::color(AppColors::text));", {}},
        {"p.setBrush(QColor(Qt::white));", {}},
        {"row[x] = qRgba(0, 0, 0, sum / n);", {}},
        {"QColor c(r, g, b);", {}},
        {R"(box->setObjectName(QStringLiteral("#fieldFrame"));)", {}},
        {"const int mask = 0x1F;", {}},
        {"return c.rgba() | 0xFF000000u;", {}},
        {"QSize(10, 20)", {}},
        {R"(QStringLiteral("0xFFFF6600 is read too"))", {}},
        {"int x = 1; // was 0xFFFF6600 before", {}},
        {R"(QUrl(QStringLiteral("https://lab.example/")); /* 0xFF000000 */)", {}},
    };
    for (const auto &[line, expected] : cases) {
        QStringList found;
        for (const ColourHit &hit : colourLiterals(QStringLiteral("x.cpp"), QString::fromLatin1(line)))
            found << hit.literal;
        EXPECT_EQ(found, expected) << line;
    }
    // A block comment spans lines; the line after it counts again.
    const std::vector<ColourHit> found = colourLiterals(
        QStringLiteral("x.cpp"), QStringLiteral("/* 0xFF000000\n   QColor(1, 2, 3) */ int a;\nQColor b(4, 5, 6);"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().line, 3);
}

TEST(Colours, OnlyTheNamedDataMayKeepALiteral)
{
    const ColourHit cases[] = {
        {QStringLiteral("composer/widgets/KvContextMenu.cpp"), 1, QStringLiteral("0xFFF44336")},
        {QStringLiteral("screens/widgets/login/LoginExternal.cpp"), 1, QStringLiteral("QColor(0x42, 0x85, 0xF4)")},
        {QStringLiteral("composer/stylePanels/KvColorPickerPrimaries.cpp"), 1, QStringLiteral("0xFFE91E63")},
    };
    for (const ColourHit &hit : cases)
        EXPECT_TRUE(colourExceptionFor(hit)) << hit.file.toStdString();
    // The same files' other colours, and other files, are not data.
    const ColourHit refused[] = {
        {QStringLiteral("composer/widgets/KvContextMenu.cpp"), 1, QStringLiteral("#3D3D3D")},
        {QStringLiteral("screens/widgets/login/LoginExternal.cpp"), 1, QStringLiteral("QColor::fromRgba(0xFF999999)")},
        {QStringLiteral("composer/parts/ComposerPageCommands.cpp"), 1, QStringLiteral("0xFFEEEEEE")},
        {QStringLiteral("screens/Home/Home.cpp"), 1, QStringLiteral("0xFFE0E0E0")},
    };
    for (const ColourHit &hit : refused)
        EXPECT_FALSE(colourExceptionFor(hit)) << hit.file.toStdString() << " " << hit.literal.toStdString();
}

TEST(Colours, TheLibraryTakesItsColoursFromAppColors)
{
    int files = 0;
    const std::vector<ColourHit> hits = appColourLiterals(archAppRoot(), &files);
    ASSERT_GT(files, 100) << "app/ not found at " << archAppRoot().toStdString();
    QSet<const ColourException *> used;
    QStringList found;
    for (const ColourHit &hit : hits) {
        if (const ColourException *e = colourExceptionFor(hit))
            used.insert(e);
        else
            found << QStringLiteral("%1:%2: %3: name it in theme/AppColors.h")
                         .arg(hit.file)
                         .arg(hit.line)
                         .arg(hit.literal);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    // An exception no literal needs any more goes, so the list stays true.
    for (const ColourException &e : kColourExceptions)
        EXPECT_TRUE(used.contains(&e)) << "unused exception " << e.file << " " << e.literal;
}

} // namespace
