#include "utils/KvError.h"

#include "utils/KvJson.h"

QString kvErrorText(const std::exception &error)
{
    if (auto *e = dynamic_cast<const KvError *>(&error))
        return e->message();
    if (auto *e = dynamic_cast<const KvException *>(&error))
        return QStringLiteral("Exception: ") + e->message();
    if (auto *e = dynamic_cast<const KvJsonError *>(&error))
        return QStringLiteral("Exception: ") + e->message();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString kvCurrentErrorText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return kvErrorText(e);
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}
