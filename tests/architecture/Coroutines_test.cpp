// Two ways of writing coroutines that GCC 12 miscompiles in the optimised
// build (freed memory read, objects destroyed twice), while the debug build
// often runs them fine. They are checked on every source of the tree:
//
// - a lambda written inside a co_await expression: its temporary can be
//   destroyed twice or before the awaited call is done with it. Name the
//   lambda first and pass the name.
// - a capturing coroutine lambda invoked at once: the lambda object (its
//   captures) is a temporary that dies at the first suspension, while the
//   coroutine still reads the captures when it resumes. Name the lambda so
//   it outlives the task, or pass what it needs as parameters (those are
//   copied into the coroutine frame).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum Rule { LambdaInAwait, CapturingCoroutineInvokedAtOnce };

struct RuleText {
    Rule rule;
    const char *name;
    const char *cure;
};

const RuleText kRules[] = {
    {LambdaInAwait, "lambda inside a co_await expression", "name the lambda before the co_await and pass the name"},
    {CapturingCoroutineInvokedAtOnce, "capturing coroutine lambda invoked at once",
     "name the lambda so it outlives its task, or pass the captures as parameters"},
};

const RuleText &textOf(Rule rule)
{
    for (const RuleText &t : kRules)
        if (t.rule == rule)
            return t;
    return kRules[0];
}

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The source with comments and the contents of string and character
// literals blanked out (newlines kept, so offsets keep their lines): the
// rules then read code only.
std::string codeOnly(std::string_view src)
{
    std::string out(src);
    const size_t n = src.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    size_t i = 0;
    while (i < n) {
        const char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            const size_t end = src.find('\n', i);
            blank(i, end == std::string_view::npos ? n : end);
            i = end == std::string_view::npos ? n : end;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const size_t end = src.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (isDigit(c) && (i == 0 || !isWordChar(src[i - 1]))) {
            // A number, with its digit separators (1'000) and exponent signs.
            ++i;
            while (i < n
                   && (isWordChar(src[i]) || src[i] == '.' || (src[i] == '\'' && i + 1 < n && isWordChar(src[i + 1]))
                       || ((src[i] == '+' || src[i] == '-')
                           && (src[i - 1] == 'e' || src[i - 1] == 'E' || src[i - 1] == 'p' || src[i - 1] == 'P'))))
                ++i;
        } else if (isWordChar(c)) {
            const size_t start = i;
            while (i < n && isWordChar(src[i]))
                ++i;
            const std::string_view word = src.substr(start, i - start);
            const bool raw = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (raw && i < n && src[i] == '"') {
                const size_t open = src.find('(', i);
                if (open == std::string_view::npos)
                    return out;
                const std::string close = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
                const size_t end = src.find(close, open);
                const size_t stop = end == std::string_view::npos ? n : end + close.size();
                blank(start, stop - 1); // the closing quote stays, so the literal still reads as one
                i = stop;
            }
        } else if (c == '"' || c == '\'') {
            size_t k = i + 1;
            while (k < n && src[k] != c && src[k] != '\n') {
                if (src[k] == '\\')
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

constexpr size_t npos = std::string::npos;

size_t prevSignificant(const std::string &s, size_t pos)
{
    while (pos > 0) {
        --pos;
        if (!isspace(static_cast<unsigned char>(s[pos])))
            return pos;
    }
    return npos;
}

size_t nextSignificant(const std::string &s, size_t pos)
{
    while (pos < s.size() && isspace(static_cast<unsigned char>(s[pos])))
        ++pos;
    return pos < s.size() ? pos : npos;
}

// The bracket that closes the one at `open`, counting all three kinds.
size_t matchingClose(const std::string &s, size_t open)
{
    int depth = 0;
    for (size_t k = open; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return k;
    }
    return npos;
}

std::string_view wordAt(const std::string &s, size_t pos)
{
    size_t start = pos;
    while (start > 0 && isWordChar(s[start - 1]))
        --start;
    size_t end = pos;
    while (end < s.size() && isWordChar(s[end]))
        ++end;
    return std::string_view(s).substr(start, end - start);
}

bool isWordAt(const std::string &s, size_t pos, std::string_view word)
{
    return s.compare(pos, word.size(), word) == 0 && (pos == 0 || !isWordChar(s[pos - 1]))
        && (pos + word.size() >= s.size() || !isWordChar(s[pos + word.size()]));
}

// Whether the parenthesis closing at `close` ends the condition of an if,
// while, for or switch, after which a statement (a lambda too) may start.
bool closesCondition(const std::string &s, size_t close)
{
    int depth = 0;
    for (size_t k = close + 1; k-- > 0;) {
        if (s[k] == ')' || s[k] == ']' || s[k] == '}')
            ++depth;
        else if ((s[k] == '(' || s[k] == '[' || s[k] == '{') && --depth == 0) {
            const size_t before = prevSignificant(s, k);
            if (before == npos || !isWordChar(s[before]))
                return false;
            const std::string_view word = wordAt(s, before);
            return word == "if" || word == "while" || word == "for" || word == "switch";
        }
    }
    return false;
}

struct Lambda {
    size_t introducer;
    bool captures;
    size_t bodyOpen;
    size_t bodyClose;
};

// The lambda whose capture list opens at `pos`, when that bracket opens
// one (and is neither a subscript nor an attribute).
std::optional<Lambda> lambdaAt(const std::string &s, size_t pos)
{
    if (s[pos] != '[' || (pos + 1 < s.size() && s[pos + 1] == '[') || (pos > 0 && s[pos - 1] == '['))
        return std::nullopt;
    // After a name, a closing bracket or a literal a bracket is a subscript;
    // after an operator or one of these keywords it starts a lambda.
    if (const size_t before = prevSignificant(s, pos); before != npos) {
        const char b = s[before];
        if (isWordChar(b)) {
            const std::string_view word = wordAt(s, before);
            if (word != "return" && word != "co_await" && word != "co_return" && word != "co_yield" && word != "throw")
                return std::nullopt;
        } else if (b == ']' || b == '"' || b == '\'') {
            return std::nullopt;
        } else if (b == ')' && !closesCondition(s, before)) {
            return std::nullopt;
        }
    }
    const size_t captureClose = matchingClose(s, pos);
    if (captureClose == npos)
        return std::nullopt;
    bool captures = false;
    for (size_t k = pos + 1; k < captureClose; ++k)
        captures = captures || !isspace(static_cast<unsigned char>(s[k]));
    size_t k = nextSignificant(s, captureClose + 1);
    if (k == npos)
        return std::nullopt;
    if (s[k] == '<') { // template parameters
        int depth = 0;
        for (; k < s.size(); ++k) {
            if (s[k] == '<')
                ++depth;
            else if (s[k] == '>' && --depth == 0)
                break;
        }
        k = nextSignificant(s, k + 1);
    } else if (s[k] != '(' && s[k] != '{' && !isWordChar(s[k]) && s.compare(k, 2, "->") != 0) {
        return std::nullopt;
    }
    // Parameters, specifiers and the return type, up to the body.
    while (k != npos && k < s.size() && s[k] != '{') {
        if (s[k] == '(') {
            k = matchingClose(s, k);
            if (k == npos)
                return std::nullopt;
        } else if (s[k] == ';' || s[k] == ',' || s[k] == ')' || s[k] == ']' || s[k] == '}') {
            return std::nullopt;
        }
        ++k;
    }
    if (k == npos || k >= s.size())
        return std::nullopt;
    const size_t close = matchingClose(s, k);
    if (close == npos)
        return std::nullopt;
    return Lambda{pos, captures, k, close};
}

// Whether the lambda's own body suspends (a lambda nested in it does not
// make it a coroutine).
bool isCoroutine(const std::string &s, const Lambda &l)
{
    for (size_t k = l.bodyOpen + 1; k < l.bodyClose; ++k) {
        if (s[k] == '[') {
            if (const std::optional<Lambda> inner = lambdaAt(s, k)) {
                k = inner->bodyClose;
                continue;
            }
        }
        if (isWordAt(s, k, "co_await") || isWordAt(s, k, "co_return") || isWordAt(s, k, "co_yield"))
            return true;
    }
    return false;
}

struct Finding {
    int line;
    Rule rule;
    bool operator==(const Finding &) const = default;
};

void PrintTo(const Finding &f, std::ostream *os)
{
    *os << "line " << f.line << ": " << textOf(f.rule).name;
}

std::vector<Finding> findings(std::string_view source)
{
    const std::string s = codeOnly(source);
    std::vector<size_t> lineStarts{0};
    for (size_t k = 0; k < s.size(); ++k)
        if (s[k] == '\n')
            lineStarts.push_back(k + 1);
    auto lineOf = [&](size_t pos) {
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), pos) - lineStarts.begin());
    };
    std::vector<Finding> out;
    for (size_t k = 0; k < s.size(); ++k) {
        if (isWordAt(s, k, "co_await")) {
            // The awaited operand runs to the end of its statement or
            // argument, or to the bracket that encloses the co_await.
            int depth = 0;
            for (size_t j = k + 8; j < s.size(); ++j) {
                const char c = s[j];
                if (c == '[') {
                    if (const std::optional<Lambda> l = lambdaAt(s, j)) {
                        out.push_back({lineOf(j), LambdaInAwait});
                        j = l->bodyClose;
                        continue;
                    }
                }
                if (c == '(' || c == '[' || c == '{')
                    ++depth;
                else if ((c == ')' || c == ']' || c == '}') && --depth < 0)
                    break;
                else if ((c == ';' || c == ',') && depth == 0)
                    break;
            }
        } else if (s[k] == '[') {
            const std::optional<Lambda> l = lambdaAt(s, k);
            if (!l || !l->captures)
                continue;
            const size_t after = nextSignificant(s, l->bodyClose + 1);
            if (after != npos && s[after] == '(' && isCoroutine(s, *l))
                out.push_back({lineOf(k), CapturingCoroutineInvokedAtOnce});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Finding &a, const Finding &b) { return a.line != b.line ? a.line < b.line : a.rule < b.rule; });
    return out;
}

// Places where a rule does not hold, each with its reason. An entry that no
// longer matches a finding fails below, so the list stays true.
struct Exception {
    const char *path;
    Rule rule;
    const char *why;
};

const std::vector<Exception> kExceptions = {};

QString repoRoot()
{
    return QDir::cleanPath(QStringLiteral(KV_TEST_FIXTURES) + QStringLiteral("/../.."));
}

TEST(CoroutineRules, SnippetsShowWhatIsCaughtAndWhatPasses)
{
    struct Case {
        const char *what;
        const char *code;
        std::vector<Finding> expected;
    };
    const Case cases[] = {
        {"callbacks written inside the awaited call",
         "co_await sender.sendMessage(\n"
         "    mail, text,\n"
         "    [self] { self->ok(); },\n"
         "    [self](const QString &e) { self->err(e); });\n",
         {{3, LambdaInAwait}, {4, LambdaInAwait}}},
        {"nested parentheses before the lambda",
         "co_await f(g(h(1), (2)), (x + y) * 2, [] { return 1; });",
         {{1, LambdaInAwait}}},
        {"inside an if condition", "if (co_await f([&] { return n; }))\n    done();", {{1, LambdaInAwait}}},
        {"the awaited operand itself is an immediately invoked coroutine lambda",
         "co_await [this]() -> QCoro::Task<> { co_await step(); }();",
         {{1, LambdaInAwait}, {1, CapturingCoroutineInvokedAtOnce}}},
        {"capturing coroutine lambda invoked as a temporary",
         "auto task = [&]() -> QCoro::Task<> {\n    co_await quotation->run();\n    done = true;\n}();",
         {{1, CapturingCoroutineInvokedAtOnce}}},
        {"co_return and co_yield make a coroutine too",
         "auto a = [=]() -> QCoro::Task<int> { co_return n; }();\nauto b = [x]() -> Gen { co_yield x; } ();",
         {{1, CapturingCoroutineInvokedAtOnce}, {2, CapturingCoroutineInvokedAtOnce}}},
        {"the awaited value assigned, then a lambda", "auto x = co_await f(a);\nauto g = [x] { return x; };", {}},
        {"a lambda after the condition that awaits",
         "if (co_await f(x)) {\n    [x] { use(x); }();\n}\nwhile (co_await more()) [&] { n++; }();",
         {}},
        {"a lambda named before the await and passed by name",
         "auto ok = [self] { self->ok(); };\nco_await sender.sendMessage(mail, text, ok, onError);",
         {}},
        {"array subscripts are not lambdas",
         "co_await f(items[0], table[i][j], values()[1], list.at(2)[3], \"ab\"[0]);\ndelete[] p;",
         {}},
        {"attributes are not lambdas",
         "[[nodiscard]] QCoro::Task<> f();\n[[maybe_unused]] auto r = co_await f(v[0]);",
         {}},
        {"structured bindings are not lambdas", "auto [a, b] = pair;\nco_await f(a, b);", {}},
        {"a capture-less coroutine lambda invoked at once",
         "auto task = [](Screen *s) -> QCoro::Task<> { co_await s->load(); }(screen);",
         {}},
        {"a capturing lambda that does not suspend, invoked at once",
         "const int n = [&] { return count(); }();\nconst auto m = [this]() -> int { return size(); }();",
         {}},
        {"a capturing coroutine lambda named, then invoked",
         "auto body = [&]() -> QCoro::Task<> { co_await f(); };\nauto task = body();",
         {}},
        {"only a nested lambda suspends",
         "[&] {\n    auto inner = []() -> QCoro::Task<> { co_await f(); };\n    run(inner);\n}();",
         {}},
        {"comments and string literals",
         "// co_await f([x] { });\n"
         "/* auto t = [&]() -> QCoro::Task<> { co_await x; }(); */\n"
         "const char *t = \"co_await f([x] {})\";\n"
         "const auto r = R\"re(co_await f([x] { }))re\";\n"
         "co_await f('[', '\\'', \"[x] {\");",
         {}},
        {"digit separators are not character literals", "co_await f(1'000, 0x1'F);\nauto l = [x] { };", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findings(c.code), c.expected) << c.what;
}

TEST(CoroutineRules, TheTreeKeepsTheRules)
{
    const QDir root(repoRoot());
    QStringList found;
    std::vector<bool> used(kExceptions.size(), false);
    int files = 0;
    for (const char *folder : {"app", "tests", "bench", "tools"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++files;
            const QByteArray text = file.readAll();
            for (const Finding &f : findings(std::string_view(text.constData(), size_t(text.size())))) {
                bool excused = false;
                for (size_t e = 0; e < kExceptions.size(); ++e) {
                    if (kExceptions[e].rule == f.rule && relative == QString::fromLatin1(kExceptions[e].path)) {
                        used[e] = true;
                        excused = true;
                    }
                }
                if (!excused)
                    found << QStringLiteral("%1:%2: %3: %4")
                                 .arg(relative)
                                 .arg(f.line)
                                 .arg(QString::fromLatin1(textOf(f.rule).name),
                                      QString::fromLatin1(textOf(f.rule).cure));
            }
        }
    }
    ASSERT_GT(files, 100) << "sources not found under " << root.path().toStdString();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    for (size_t e = 0; e < kExceptions.size(); ++e)
        EXPECT_TRUE(used[e]) << "unused exception " << kExceptions[e].path;
}

} // namespace
