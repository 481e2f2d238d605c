/*
 * Reads JSON text into values, takes typed fields out of them and writes them back as compact
 * UTF-8. A whole text goes through parse, which turns the reader's exceptions into KvJsonError;
 * JsonIn then walks the resulting tree, carrying the path of each value so that a fault names its
 * place. JsonIn holds a pointer into that tree and not a copy, so the tree must outlive it and the
 * readers made from it. Apart from this, scanObject and scanArray find where the members or items
 * lie in the raw text without building values, and give none instead of throwing.
 */
#include "utils/KvJson.h"

#include <algorithm>
#include <cmath>

// The base class is built first and only reads the two texts, so they can be moved into the
// members afterwards. The byte is an offset into the parsed text: parse gives it for a syntax
// error, while faults of depth or type leave it out.
KvJsonError::KvJsonError(QString path, QString problem, std::optional<std::size_t> byte)
    : KvFailure(path + QStringLiteral(": ") + problem),
      m_path(std::move(path)),
      m_problem(std::move(problem)),
      m_byte(byte)
{ }

namespace kvjson {

// The words used after "found" in error messages. Signed and unsigned integers share one word,
// since the difference is only how the library stores them.
QString kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::object:
        return QStringLiteral("object");
    case Json::value_t::array:
        return QStringLiteral("array");
    case Json::value_t::string:
        return QStringLiteral("text");
    case Json::value_t::boolean:
        return QStringLiteral("flag");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("integer");
    case Json::value_t::number_float:
        return QStringLiteral("real");
    case Json::value_t::binary:
        return QStringLiteral("binary");
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("invalid");
}

// Counts open brackets outside strings, so [{"a":"[["}] has depth 2. The callback answers false as
// soon as the limit is passed, when the exact depth no longer matters.
int nestingDepth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    scanOutsideStrings(text, [&](char c) {
        if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            return deepest <= limit;
        }
        // A stray closing bracket must not take the count below zero, or it would hide later
        // nesting: "]][" still counts as 1.
        if ((c == ']' || c == '}') && depth > 0)
            --depth;
        return true;
    });
    return deepest;
}

namespace {
std::size_t faultStart(std::string_view t, std::size_t lastRead, bool readerFault);
} // namespace

// Every failure leaves here as a KvJsonError at the root path "$", so callers need not know the
// library's exception types.
Json parse(std::string_view utf8)
{
    // Checked before the reader runs, so a text nested too deep never becomes a tree of values.
    if (nestingDepth(utf8) > kMaxDepth)
        throw KvJsonError(QStringLiteral("$"),
                          QStringLiteral("not valid JSON (nested more than %1 levels deep)").arg(kMaxDepth));
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::parse_error &e) {
        // The reader counts from 1 the last byte it read (one past the end
        // when the text ended first): the end of the token it refused, or the
        // byte that showed a token of its own broken, which its own words
        // tell by naming what it "last read". Whoever mends the text looks
        // for where that token begins.
        const std::size_t lastRead = e.byte > 0 ? std::min<std::size_t>(e.byte - 1, utf8.size()) : 0;
        // This depends on the wording of the library's message. If the marker were not found, the
        // fault in {"a":tru} would be placed at the closing brace instead of at "tru".
        const bool readerFault = std::string_view(e.what()).find("; last read: ") != std::string_view::npos;
        throw KvJsonError(QStringLiteral("$"),
                          QStringLiteral("not valid JSON (") + QString::fromUtf8(e.what()) + QLatin1Char(')'),
                          faultStart(utf8, lastRead, readerFault));
    } catch (const Json::exception &e) {
        // Reached by errors that are not about syntax, such as a number too large for a double
        // (1e999). They carry no byte, so none is passed on.
        throw KvJsonError(QStringLiteral("$"),
                          QStringLiteral("not valid JSON (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
}

// Turns a byte offset into the line and column an editor would show. Columns count characters, not
// bytes: a two-byte letter such as é moves the column by one.
TextPosition positionOf(std::string_view text, std::size_t offset)
{
    // A fault at the end of the text, or an offset past it, gives the position just after the last
    // character.
    offset = std::min(offset, text.size());
    TextPosition p;
    // A byte-order mark is no character an editor shows.
    const std::size_t first = text.substr(0, 3) == "\xEF\xBB\xBF" && offset >= 3 ? 3 : 0;
    for (std::size_t i = first; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // A continuation byte belongs to the character before it.
            ++p.column;
        }
    }
    return p;
}

Json parse(const std::string &utf8)
{
    return parse(std::string_view(utf8));
}

Json parse(const QByteArray &utf8)
{
    // The size is passed explicitly, so a zero byte inside the data does not end the text early.
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

namespace {

bool isBlank(char c)
{
    // JSON allows only these four as blanks; any other space character counts as part of a word.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipBlanks(std::string_view t, size_t i)
{
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return i;
}

// End (one past) of the string that starts at `i`, or npos when it is cut.
size_t stringEnd(std::string_view t, size_t i)
{
    // Expects t[i] to be the opening quote and does not check it. A backslash skips the byte after
    // it, so in "a\"b" the middle quote does not end the string.
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

bool isStructural(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}

// Ends a number or a literal (true, false, null) or a stray word.
bool endsWord(char c)
{
    return isBlank(c) || isStructural(c) || c == '"';
}

// Where the token the reader refused begins, given the last byte it read.
// Tokens as it reads them: a text from its quote to its closing quote (to the
// end when cut short), a structural character alone, a word (a number, a
// literal, or stray text) up to a blank, a structural character or a quote.
std::size_t faultStart(std::string_view t, std::size_t lastRead, bool readerFault)
{
    // A word is found broken only at the byte after it ("tru}", "1." at the
    // end): the fault is the word.
    if (readerFault && lastRead > 0 && (lastRead >= t.size() || endsWord(t[lastRead])) && !endsWord(t[lastRead - 1]))
        --lastRead;
    // Walks the tokens from the start until one reaches past lastRead. For {"a":tru} the reader
    // stops at byte 8, the brace; the step above moves that back to 7, and the word spanning bytes
    // 5 to 8 is found, so the answer is 5.
    size_t i = 0;
    while (i < t.size()) {
        if (isBlank(t[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (t[i] == '"') {
            end = stringEnd(t, i);
            // One past the end, so that a lastRead equal to the text's size still falls inside the
            // cut string and the fault is placed at its opening quote.
            if (end == std::string_view::npos)
                end = t.size() + 1;
        } else if (!isStructural(t[i])) {
            while (end < t.size() && !endsWord(t[end]))
                ++end;
        }
        // When lastRead lies on a blank that was skipped, i is already beyond it, and lastRead
        // itself is the answer.
        if (lastRead < end)
            return std::min(i, lastRead);
        i = end;
    }
    return std::min(lastRead, t.size());
}

// End (one past) of the value that starts at `i`, or npos when the text ends
// before it does. Containers are matched by counting brackets outside strings.
size_t valueEnd(std::string_view t, size_t i)
{
    // Happens when the text ends right after an opening bracket, a colon or a comma.
    if (i >= t.size())
        return std::string_view::npos;
    const char first = t[i];
    if (first == '"')
        return stringEnd(t, i);
    if (first == '{' || first == '[') {
        // The first byte is itself a bracket, so the count is at least 1 before any closing
        // bracket lowers it, and the unsigned value cannot wrap. Only the extent is found; the
        // contents are not validated.
        size_t depth = 0;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '"') {
                i = stringEnd(t, i);
                if (i == std::string_view::npos)
                    return i;
                // stringEnd gives one past the closing quote and the loop adds one more; without
                // this step the byte after the string, perhaps a bracket, would be missed.
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return std::string_view::npos;
    }
    // No value can begin with these. Refusing them here makes a missing value, as in [1,] or
    // {"a":}, an error and not an empty span.
    if (first == ',' || first == '}' || first == ']' || first == ':')
        return std::string_view::npos;
    // A number or literal runs up to a blank or a delimiter; its spelling is not checked.
    while (i < t.size() && !isBlank(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']')
        ++i;
    return i;
}

// The items of a bracketed sequence ("{...}" or "[...]") that spans the whole
// text; `readItem` delimits one item from its first byte and returns its end
// (npos when it is broken).
template <class ReadItem> bool scanSequence(std::string_view t, char open, char close, ReadItem readItem)
{
    size_t i = skipBlanks(t, 0);
    if (i >= t.size() || t[i] != open)
        return false;
    i = skipBlanks(t, i + 1);
    // An empty sequence skips the loop, with i already on the closing bracket, where the loop also
    // leaves it.
    if (i >= t.size() || t[i] != close) {
        for (;;) {
            const size_t end = readItem(i);
            if (end == std::string_view::npos)
                return false;
            i = skipBlanks(t, end);
            if (i >= t.size())
                return false;
            if (t[i] == close)
                break;
            if (t[i] != ',')
                return false;
            i = skipBlanks(t, i + 1);
        }
    }
    // Only blanks may follow the closing bracket; anything else makes the whole scan fail.
    return skipBlanks(t, i + 1) == t.size();
}

} // namespace

// Spans are byte offsets, start included and end excluded, and a key's span includes its quotes:
// {"a": 12} gives key 1 to 4 and value 6 to 8. Escapes in keys are not decoded, and repeated keys
// are all kept in text order. An empty object gives an empty list, not none.
std::optional<std::vector<MemberSpan>> scanObject(std::string_view t)
{
    std::vector<MemberSpan> members;
    const bool whole = scanSequence(t, '{', '}', [&](size_t i) {
        if (t[i] != '"')
            return std::string_view::npos;
        MemberSpan m;
        m.key = {i, stringEnd(t, i)};
        if (m.key.end == std::string_view::npos)
            return std::string_view::npos;
        i = skipBlanks(t, m.key.end);
        if (i >= t.size() || t[i] != ':')
            return std::string_view::npos;
        i = skipBlanks(t, i + 1);
        m.value = {i, valueEnd(t, i)};
        // Added even when the value is cut; its end is then npos, which fails the scan, and the
        // list is dropped.
        members.push_back(m);
        return m.value.end;
    });
    if (!whole)
        return std::nullopt;
    return members;
}

// Works as scanObject does, with each item a bare value: [1, 2] gives 1 to 2 and 4 to 5.
std::optional<std::vector<Span>> scanArray(std::string_view t)
{
    std::vector<Span> items;
    const bool whole = scanSequence(t, '[', ']', [&](size_t i) {
        items.push_back({i, valueEnd(t, i)});
        return items.back().end;
    });
    if (!whole)
        return std::nullopt;
    return items;
}

std::string dumpCompact(const Json &value)
{
    // Invalid UTF-8 inside a text is replaced rather than thrown: a store must
    // always be writable.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dumpBytes(const Json &value)
{
    return QByteArray::fromStdString(dumpCompact(value));
}

// The library would write NaN or infinity as null, which JsonIn then reads as a missing field, so
// the number would be lost silently. `what` takes the place of the path in the error.
Json real(double value, const char *what)
{
    if (!std::isfinite(value))
        throw KvJsonError(QString::fromUtf8(what), QStringLiteral("a non-finite number cannot be written"));
    return Json(value);
}

// An absent value is written as null, which JsonIn reads back as absent.
Json optReal(const std::optional<double> &value, const char *what)
{
    return value ? real(*value, what) : Json(nullptr);
}

// The value must be a string; the library throws its own type error otherwise, so the callers here
// check first.
QString toQString(const Json &stringValue)
{
    const auto &s = stringValue.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace kvjson

JsonIn::JsonIn(const Json &value, QString path) : m_value(&value), m_path(std::move(path))
{ }

QString JsonIn::pathOf(const char *key) const
{
    return m_path + QLatin1Char('.') + QString::fromUtf8(key);
}

// Returns a copy of this reader, so the check can be chained in front of field reads.
JsonIn JsonIn::requireObject() const
{
    if (!m_value->is_object())
        failHere(QStringLiteral("expected an object, found ") + kvjson::kindName(*m_value));
    return *this;
}

// The lookup behind all the typed readers. A missing key and an explicit null both give a null
// pointer, so the rest of the class treats them alike; a value that is not an object throws.
const Json *JsonIn::raw(const char *key) const
{
    if (!m_value->is_object())
        failHere(QStringLiteral("expected an object, found ") + kvjson::kindName(*m_value));
    auto it = m_value->find(key);
    if (it == m_value->end() || it->is_null())
        return nullptr;
    return &*it;
}

bool JsonIn::has(const char *key) const
{
    return raw(key) != nullptr;
}

void JsonIn::fail(const char *key, const QString &problem) const
{
    throw KvJsonError(pathOf(key), problem);
}

void JsonIn::failHere(const QString &problem) const
{
    throw KvJsonError(m_path, problem);
}

namespace {
QString expected(const char *what, const Json &found)
{
    return QStringLiteral("expected ") + QString::fromUtf8(what) + QStringLiteral(", found ") + kvjson::kindName(found);
}
} // namespace

std::optional<QString> JsonIn::optString(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, expected("text", *v));
    return kvjson::toQString(*v);
}

// The fallback stands in only for a missing or null field. A field of the wrong type still throws,
// here and in the other readers with a fallback.
QString JsonIn::string(const char *key, const QString &fallback) const
{
    return optString(key).value_or(fallback);
}

QString JsonIn::requiredString(const char *key) const
{
    auto v = optString(key);
    if (!v)
        fail(key, QStringLiteral("required text is missing"));
    return *v;
}

std::optional<qint64> JsonIn::optInt(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    // Tested first because the library also counts unsigned numbers as integers.
    // 9223372036854775807 passes, while one more is refused instead of wrapping to a negative
    // number.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, QStringLiteral("integer out of range"));
        return qint64(u);
    }
    if (!v->is_number_integer())
        fail(key, expected("an integer", *v));
    return v->get<qint64>();
}

qint64 JsonIn::integer(const char *key, qint64 fallback) const
{
    return optInt(key).value_or(fallback);
}

qint64 JsonIn::requiredInt(const char *key) const
{
    auto v = optInt(key);
    if (!v)
        fail(key, QStringLiteral("required integer is missing"));
    return *v;
}

// Strict about the stored kind: 3.0 is accepted and 3 is refused. Use optNumber where either may
// appear.
std::optional<double> JsonIn::optReal(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_float())
        fail(key, expected("a real", *v));
    return v->get<double>();
}

double JsonIn::real(const char *key, double fallback) const
{
    return optReal(key).value_or(fallback);
}

double JsonIn::requiredReal(const char *key) const
{
    auto v = optReal(key);
    if (!v)
        fail(key, QStringLiteral("required real is missing"));
    return *v;
}

// Takes integers and reals alike. An integer beyond 2^53 may be rounded when it becomes a double.
std::optional<double> JsonIn::optNumber(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, expected("a number", *v));
    return v->get<double>();
}

double JsonIn::number(const char *key, double fallback) const
{
    return optNumber(key).value_or(fallback);
}

double JsonIn::requiredNumber(const char *key) const
{
    auto v = optNumber(key);
    if (!v)
        fail(key, QStringLiteral("required number is missing"));
    return *v;
}

// Only true and false count; 0, 1 and texts are refused.
std::optional<bool> JsonIn::optFlag(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, expected("a flag", *v));
    return v->get<bool>();
}

bool JsonIn::flag(const char *key, bool fallback) const
{
    return optFlag(key).value_or(fallback);
}

// The reader returned carries the longer path, so a fault deeper down names the whole way to it.
std::optional<JsonIn> JsonIn::optObject(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        fail(key, expected("an object", *v));
    return JsonIn(*v, pathOf(key));
}

JsonIn JsonIn::object(const char *key) const
{
    auto v = optObject(key);
    if (!v)
        fail(key, QStringLiteral("required object is missing"));
    return *v;
}

// Only the array itself is checked here. Items may be of any kind, null included, and each gets
// its index in its path, such as "$.list[2]" for the third.
std::optional<std::vector<JsonIn>> JsonIn::optArray(const char *key) const
{
    const Json *v = raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        fail(key, expected("an array", *v));
    std::vector<JsonIn> items;
    items.reserve(v->size());
    const QString base = pathOf(key);
    for (size_t i = 0; i < v->size(); ++i)
        items.emplace_back((*v)[i], base + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
    return items;
}

// A missing or null key gives an empty list, just as an empty array does. One item that is not
// text, null included, fails the whole read with that item's own path.
QStringList JsonIn::stringList(const char *key) const
{
    QStringList out;
    for (const JsonIn &item : optArray(key).value_or(std::vector<JsonIn>{})) {
        if (!item.json().is_string())
            item.failHere(expected("text", item.json()));
        out << kvjson::toQString(item.json());
    }
    return out;
}
