/*
 * Gives the editor's enum values their text form, prefixed with the enum's name.
 */
#include "composer/models/KvElementTypes.h"

QString toString(KvElementTypes value)
{
    switch (value) {
    case KvElementTypes::TextComposer:
        return QStringLiteral("KvElementTypes.TextComposer");
    case KvElementTypes::ClipArtComposer:
        return QStringLiteral("KvElementTypes.ClipArtComposer");
    case KvElementTypes::PhotoComposer:
        return QStringLiteral("KvElementTypes.PhotoComposer");
    case KvElementTypes::PhotoLayout:
        return QStringLiteral("KvElementTypes.PhotoLayout");
    // None shares the final return with values outside the enum; without a default label,
    // compilers can warn when a new kind is not handled.
    case KvElementTypes::None:
        break;
    }
    return QStringLiteral("KvElementTypes.None");
}

QString toString(ZIndexTypes value)
{
    // Any value other than Min gives Max.
    return value == ZIndexTypes::Min ? QStringLiteral("ZIndexTypes.Min") : QStringLiteral("ZIndexTypes.Max");
}
