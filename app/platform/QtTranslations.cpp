/*
 * Loads Qt's Italian catalogue and installs it on the application object, which must exist by
 * then.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

bool installItalian()
{
    // Set only after success: later calls then return true at once, while a failed call leaves it
    // null and the next one tries again.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt" is the catalogue that gathers the Qt modules' own ones.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"), QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qWarning().noquote() << "Qt's Italian translations are missing from" << folder;
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace QtTranslations
