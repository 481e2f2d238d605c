/*
 * Builds the version texts on first use as function-local statics, each longer one composed from
 * the shorter, so the returned references stay valid until the program exits.
 */
#include "resources/TextStrings.h"

const QString &TextStrings::clientVersion()
{
    static const QString text = QStringLiteral("15");
    return text;
}

const QString &TextStrings::fullVersionAPP()
{
    static const QString text = QStringLiteral("Versione ") + QStringLiteral("1.1.") + clientVersion();
    return text;
}

const QString &TextStrings::versionString()
{
    // "Realese" is the spelling the lab's logs have always carried.
    static const QString text =
        QStringLiteral("Realese: ") + QString::number(releaseNumber) + QStringLiteral(" - ") + fullVersionAPP();
    return text;
}
