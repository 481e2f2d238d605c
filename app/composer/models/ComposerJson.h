#pragma once

// Writing aids of the project document records, in the strict helpers'
// namespace: reserved objects, appended members, the compact text and its hash.

#include "utils/KvJson.h"

#include <optional>

namespace kvjson {

// An integer value that arrived as JSON text is never accepted; some keys of
// the design reply carry sizes as integers where the record keeps text.
inline std::optional<QString> textOrIntegerAsText(const JsonIn &in, const char *key)
{
    const Json *v = in.raw(key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return kvjson::toQString(*v);
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    if (v->is_number_unsigned())
        return QString::number(v->get<quint64>());
    in.fail(key, QStringLiteral("expected text, found ") + kvjson::kindName(*v));
}

// An empty object with room for `keys` members. Growing an ordered object
// copies its members (the key is const, so a member cannot be moved), and
// with nested lists inside that copy is deep: writers that know their key
// count reserve it up front.
inline Json objectWithRoom(size_t keys)
{
    Json out = Json::object();
    out.get_ref<Json::object_t &>().reserve(keys);
    return out;
}

// The compact text of `json`, byte for byte what kvjson::dumpCompact gives,
// written into `out` (cleared first). Reusing one buffer across calls saves
// the growth copies and fresh pages that dominate dumping a large project.
void dumpCompactInto(const Json &json, std::string &out);

// Lower-case hexadecimal MD5 of kvjson::dumpCompact(json), without keeping a
// copy of the text: what the undo history compares snapshots by.
QString md5OfCompactText(const Json &json);

// Appends a member to an object being written. Writers add each key once, in
// their fixed order, so the look-up that operator[] does is skipped.
template <class V> inline void put(Json &object, const char *key, V &&value)
{
    object.get_ref<Json::object_t &>().emplace_back(key, Json(std::forward<V>(value)));
}

} // namespace kvjson
