/*
 * Registers bundled fonts and maps requested family names to ones that can be used. Lookups run
 * through hasFamily, which loads the bundled fonts first, so callers of resolve and font need not
 * do so themselves. The load state and the family list are static and shared by the whole process.
 */
#include "theme/KvFonts.h"

#include "config/ConstantsKv.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

int KvFonts::loadBundledFonts()
{
    static bool done = false;
    static int loaded = 0;
    // Called before the GUI application exists, this returns 0 without setting done, so a later
    // call can still load the fonts.
    if (done || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return loaded;
    done = true;
    QStringList folders;
    if (const QString env = qEnvironmentVariable("KELVORA_FONTS_DIR"); !env.isEmpty())
        folders << env;
    folders << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
#ifdef KV_BUNDLED_FONTS_DIR
    folders << QStringLiteral(KV_BUNDLED_FONTS_DIR);
#endif
    for (const QString &folder : std::as_const(folders)) {
        QDirIterator it(
            folder,
            {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2"), QStringLiteral("*.woff")},
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QFontDatabase::addApplicationFont(it.next()) >= 0)
                ++loaded;
        // Folders are tried in order and the first that yields a font ends the search; the
        // environment folder thus replaces the others rather than adding to them.
        if (loaded > 0)
            break;
    }
    return loaded;
}

QString KvFonts::fallbackFamily()
{
    // The first family of the editor's font list.
    return ConstantsKv::fontFamily.isEmpty() ? QStringLiteral("Open Sans") : ConstantsKv::fontFamily.first();
}

bool KvFonts::hasFamily(const QString &family)
{
    if (family.trimmed().isEmpty())
        return false;
    loadBundledFonts();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    // The families are listed once, with the bundled ones in: every label
    // and button asks for its font, and listing them costs far more than
    // the look-up.
    static const QSet<QString> families = [] {
        // Filled on the first call that gets here, so fonts registered afterwards are not found.
        // Names are case-folded on both sides to match in any case.
        QSet<QString> folded;
        for (const QString &f : QFontDatabase::families())
            folded.insert(f.toCaseFolded());
        return folded;
    }();
    return families.contains(family.toCaseFolded());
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
    // Rounded and kept at 1 or more, as Qt refuses a pixel size of 0: 13.5 gives 14, 0.3 gives 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}
