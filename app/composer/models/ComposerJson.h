#pragma once

// Small writing helpers shared by the project document records: a value that
// is none becomes JSON null, reals go through the finite check.

#include "utils/KvJson.h"

#include <optional>

namespace composerjson {

inline Json optInt(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

inline Json optText(const std::optional<QString> &value)
{
    return kvjson::optText(value);
}

inline Json optReal(const std::optional<double> &value, const char *key)
{
    return kvjson::optReal(value, key);
}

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

} // namespace composerjson
