#include "theme/KvFonts.h"

#include "config/ConstantsKv.h"

#include <QFontDatabase>

QString KvFonts::fallbackFamily()
{
    // The first family of the editor's font list.
    return ConstantsKv::fontFamily.isEmpty() ? QStringLiteral("Open Sans") : ConstantsKv::fontFamily.first();
}

bool KvFonts::hasFamily(const QString &family)
{
    if (family.trimmed().isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString KvFonts::resolve(const QString &family)
{
    return hasFamily(family) ? family : fallbackFamily();
}

QString KvFonts::familyForTypography(const QString &requested)
{
    if (requested.toLower() == QLatin1String("arimo"))
        return resolve(QStringLiteral("Arimo"));
    return fallbackFamily();
}

QFont KvFonts::font(const QString &family, double pixelSize, QFont::Weight weight)
{
    QFont f(resolve(family));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}
