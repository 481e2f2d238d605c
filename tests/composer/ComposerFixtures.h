#pragma once

#include "utils/KvJson.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace composertest {

inline QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(KV_TEST_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll();
}

// The form the fixtures are kept in: two-space indent and a final newline.
inline QByteArray pretty(const Json &json)
{
    return QByteArray::fromStdString(json.dump(2) + "\n");
}

inline Json doc(const char *text)
{
    return kvjson::parse(std::string(text));
}

} // namespace composertest
