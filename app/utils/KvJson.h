#pragma once

// Strict readers and writers over nlohmann::ordered_json.
//
// Every record reads its JSON through JsonIn so that the rules are the same
// everywhere: an absent key and a null value are alike, a value of a kind the
// record does not accept fails with KvJsonError naming the key path, and
// integers and reals are told apart. Writers go through kvjson::real(), which
// refuses non-finite numbers instead of letting them become null on disk.

#include "utils/KvError.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using Json = nlohmann::ordered_json;

// A value the strict readers refuse, with the key path that holds it. It
// shares the application's failure base, so it is shown and logged like any
// other failure ("Exception: " followed by path and problem).
class KvJsonError : public KvFailure {
public:
    KvJsonError(QString path, QString problem, std::optional<std::size_t> byte = std::nullopt);
    const QString &path() const noexcept { return m_path; }
    const QString &problem() const noexcept { return m_problem; }
    // For a text that is not JSON: the 0-based offset of the byte where the
    // token the reader refused begins (the text's length when it ended too
    // early between tokens).
    const std::optional<std::size_t> &byte() const noexcept { return m_byte; }

private:
    QString m_path;
    QString m_problem;
    std::optional<std::size_t> m_byte;
};

namespace kvjson {

// Name of a JSON value's kind, as used in error texts.
QString kindName(const Json &value);

// Deepest nesting of arrays and objects any parsed document may have. Real
// documents are a few dozen levels deep; a hostile one nested tens of
// thousands of levels would exhaust the stack when it is copied or written.
constexpr int kMaxDepth = 400;

// Parse a whole document; a syntax error, or nesting deeper than kMaxDepth
// (judged on the text, before anything is built), becomes KvJsonError at "$".
Json parse(const QByteArray &utf8);
Json parse(const std::string &utf8);
Json parse(std::string_view utf8);

// Deepest nesting of arrays and objects in a JSON text, counted outside
// strings; stops counting (and returns a value above `limit`) as soon as it
// passes `limit`.
int nestingDepth(std::string_view text, int limit = kMaxDepth);

// Line and column (both from 1, the column in characters of UTF-8 text, a
// leading byte-order mark not counted) of the byte at `offset` in `text`; an
// offset past the end is the end.
struct TextPosition {
    qint64 line = 1;
    qint64 column = 1;
};
TextPosition positionOf(std::string_view text, std::size_t offset);

// Walks a JSON text without parsing it: calls `visit(c)` for every character
// outside strings (each string's opening quote included, its content and
// closing quote skipped, escapes honoured) until `visit` returns false.
// The size and depth checks that run before a parse read the text this way.
template <class Visit> void scanOutsideStrings(std::string_view text, Visit &&visit)
{
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        inString = c == '"';
        if (!visit(c))
            return;
    }
}

// The bare structure of a JSON text, found without building anything and
// without recursion, so that one damaged value does not hide its neighbours.
// Spans are [begin, end) offsets into the text.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};
struct MemberSpan {
    Span key; // the key with its quotes
    Span value;
};
// The members of a top-level object, or none when the text is not one whole
// object (cut short, unbalanced, trailing bytes). Values are only delimited:
// what lies inside them is not checked.
std::optional<std::vector<MemberSpan>> scanObject(std::string_view text);
// The items of an array text, or none when it is not one whole array.
std::optional<std::vector<Span>> scanArray(std::string_view text);
// Serialise compactly (what the stores and the backend get).
std::string dumpCompact(const Json &value);
QByteArray dumpBytes(const Json &value);

// A real for a writer: throws KvJsonError when the number is not finite.
Json real(double value, const char *what = "value");
// An optional real: null when empty.
Json optReal(const std::optional<double> &value, const char *what = "value");
inline Json text(const QString &value)
{
    return value.toStdString();
}
inline Json optText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}
inline Json optInt(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}
inline Json optFlag(const std::optional<bool> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

QString toQString(const Json &stringValue);

} // namespace kvjson

// A read cursor on one JSON object (or array) that knows where it stands in
// the document, so every error names the full key path ("pages[2].top").
class JsonIn {
public:
    explicit JsonIn(const Json &value, QString path = QStringLiteral("$"));
    // The cursor keeps a reference: a temporary would be gone before the
    // first read.
    explicit JsonIn(Json &&value, QString path = QStringLiteral("$")) = delete;

    const Json &json() const { return *m_value; }
    const QString &path() const { return m_path; }
    QString pathOf(const char *key) const;

    // The value must be an object (checked by the caller that wants it).
    JsonIn requireObject() const;

    // True when the key is present with a non-null value.
    bool has(const char *key) const;
    // The raw value, or nullptr when absent.
    const Json *raw(const char *key) const;

    [[noreturn]] void fail(const char *key, const QString &problem) const;
    [[noreturn]] void failHere(const QString &problem) const;

    // Texts: only a JSON string is accepted.
    std::optional<QString> optString(const char *key) const;
    QString string(const char *key, const QString &fallback = QString()) const;
    QString requiredString(const char *key) const;

    // Integers: only a JSON integer is accepted (1.0 is refused).
    std::optional<qint64> optInt(const char *key) const;
    qint64 integer(const char *key, qint64 fallback = 0) const;
    qint64 requiredInt(const char *key) const;

    // Reals: only a JSON real is accepted (1 is refused).
    std::optional<double> optReal(const char *key) const;
    double real(const char *key, double fallback = 0.0) const;
    double requiredReal(const char *key) const;

    // Numbers: an integer or a real, read as a double.
    std::optional<double> optNumber(const char *key) const;
    double number(const char *key, double fallback = 0.0) const;
    double requiredNumber(const char *key) const;

    // Flags: only true/false.
    std::optional<bool> optFlag(const char *key) const;
    bool flag(const char *key, bool fallback = false) const;

    // Nested objects.
    std::optional<JsonIn> optObject(const char *key) const;
    JsonIn object(const char *key) const;

    // Arrays: the callback reads one item; items carry "key[i]" in their path.
    template <class T> std::vector<T> list(const char *key, const std::function<T(const JsonIn &)> &readItem) const
    {
        std::vector<T> out;
        const Json *v = raw(key);
        if (!v)
            return out;
        if (!v->is_array())
            fail(key, QStringLiteral("expected an array, found ") + kvjson::kindName(*v));
        out.reserve(v->size());
        const QString base = pathOf(key);
        for (size_t i = 0; i < v->size(); ++i)
            out.push_back(readItem(JsonIn((*v)[i], base + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
        return out;
    }
    std::optional<std::vector<JsonIn>> optArray(const char *key) const;
    QStringList stringList(const char *key) const;

private:
    const Json *m_value;
    QString m_path;
};
