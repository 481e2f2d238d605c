#pragma once

#include "utils/KvJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace recordtest {

inline Json doc(const char *text)
{
    return kvjson::parse(std::string(text));
}

// The compact text the record writes after reading `text`, which is expected
// to be the same document (key order and number kinds included).
template <class T> void expectRoundTrip(const char *text)
{
    const Json in = doc(text);
    EXPECT_EQ(kvjson::dumpCompact(T::fromJson(in).toJson()), kvjson::dumpCompact(in));
}

template <class T> std::string written(const char *text)
{
    return kvjson::dumpCompact(T::fromJson(doc(text)).toJson());
}

struct StrictCase {
    const char *name;
    std::function<void(const Json &)> read;
    const char *json;
    const char *path; // where the error must point
};

template <class T> std::function<void(const Json &)> reader()
{
    return [](const Json &j) { (void)T::fromJson(j); };
}

inline void expectRefused(const StrictCase &c)
{
    SCOPED_TRACE(std::string(c.name) + ": " + c.json);
    const Json j = doc(c.json);
    try {
        c.read(j);
        ADD_FAILURE() << "the reader accepted it";
    } catch (const KvJsonError &e) {
        EXPECT_EQ(e.path().toStdString(), c.path) << e.what();
    }
}

} // namespace recordtest
