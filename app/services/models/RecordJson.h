#pragma once

// Writing and reading aids of the backend's records, in the strict helpers'
// namespace: lists written item by item and a bound on self-nesting lists.

#include "utils/KvJson.h"

#include <optional>
#include <vector>

namespace kvjson {

// Each item by its own writer.
template <class T> Json listOf(const std::vector<T> &items)
{
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

template <class T> Json optListOf(const std::optional<std::vector<T>> &items)
{
    return items ? listOf(*items) : Json(nullptr);
}

// Records that hold lists of themselves (category trees, garment choices,
// quotation lines) refuse absurd depths instead of exhausting the stack on a
// hostile or corrupted document. Real data is a handful of levels deep.
constexpr int kMaxNesting = 64;

inline void checkNesting(const JsonIn &in, int depth)
{
    if (depth > kMaxNesting)
        in.failHere(QStringLiteral("nested too deeply"));
}

} // namespace kvjson
