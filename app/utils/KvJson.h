#pragma once

// Strict readers and writers over nlohmann::ordered_json.
//
// Every record reads its JSON through JsonIn so that the rules are the same
// everywhere: an absent key and a null value are alike, a value of a kind the
// record does not accept fails with KvJsonError naming the key path, and
// integers and reals are told apart. Writers go through kvjson::real(), which
// refuses non-finite numbers instead of letting them become null on disk.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

class KvJsonError : public std::runtime_error {
public:
    KvJsonError(QString path, QString problem);
    const QString &path() const noexcept { return m_path; }
    const QString &problem() const noexcept { return m_problem; }
    QString message() const { return m_path + QStringLiteral(": ") + m_problem; }

private:
    QString m_path;
    QString m_problem;
};

namespace kvjson {

// Name of a JSON value's kind, as used in error texts.
QString kindName(const Json &value);

// Parse a whole document; a syntax error becomes KvJsonError at path "$".
Json parse(const QByteArray &utf8);
Json parse(const std::string &utf8);
// Serialise compactly (what the stores and the backend get).
std::string dumpCompact(const Json &value);
QByteArray dumpBytes(const Json &value);

// A real for a writer: throws KvJsonError when the number is not finite.
Json real(double value, const char *what = "value");
// An optional real: null when empty.
Json optReal(const std::optional<double> &value, const char *what = "value");
inline Json text(const QString &value) { return value.toStdString(); }
inline Json optText(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); }
inline Json optInt(const std::optional<qint64> &value) { return value ? Json(*value) : Json(nullptr); }
inline Json optFlag(const std::optional<bool> &value) { return value ? Json(*value) : Json(nullptr); }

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
    template <class T>
    std::vector<T> list(const char *key, const std::function<T(const JsonIn &)> &readItem) const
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
