/*
 * Turns a caught failure into display text; KvError is tested before its base KvFailure, or its
 * message would gain the prefix.
 */
#include "utils/KvError.h"

QString kvErrorText(const std::exception &error)
{
    if (auto *e = dynamic_cast<const KvError *>(&error))
        return e->message();
    // Every other failure of our own (KvException, KvJsonError) is general.
    if (auto *e = dynamic_cast<const KvFailure *>(&error))
        return QStringLiteral("Exception: ") + e->message();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString kvCurrentErrorText()
{
    try {
        // With no exception being handled, this rethrow calls std::terminate, which the handlers
        // below cannot catch.
        throw;
    } catch (const std::exception &e) {
        return kvErrorText(e);
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}
