/*
 * Checks the profile's delivery fields in the order of a fixed table and throws the message of the
 * first empty one as a KvError; a key missing from the map counts as empty too.
 */
#include "screens/widgets/account/ProfileValidator.h"

#include "utils/KvError.h"

#include <utility>

QString ProfileValidator::firstFailure() const
{
    static const std::pair<const char *, const QString *> rules[] = {
        {"name", &nameMessage}, {"address", &addressMessage},   {"civic", &civicMessage},
        {"city", &cityMessage}, {"province", &provinceMessage}, {"zip_code", &zipMessage},
    };
    for (const auto &[key, message] : rules)
        if (fields.value(QString::fromLatin1(key)).isEmpty())
            return *message;
    return {};
}

bool ProfileValidator::validate() const
{
    const QString failure = firstFailure();
    if (!failure.isEmpty())
        throw KvError(failure);
    return true;
}
