/*
 * Puts the process's shared state back by calling each holder's static reset in a fixed order.
 * Waits and platform services go first, then the settings, whose documents folder is either
 * emptied or replaced, then the other holders, with the change signal at the end.
 */
#include "support/KvTestReset.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/ComposerHandOver.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "platform/KvPlatform.h"
#include "screens/IntakeHandOver.h"
#include "screens/KvOpen.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/NetworkCallUtils.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvWindowMetrics.h"

#include <QDir>

void kvResetForTests(const QString &documentsFolder)
{
    KvDelay::resetForTests();
    KvPlatform::resetForTests();

    KvSettings::resetForTests();
    KvSettings settings = KvSettings::current();
    // Without a folder from the caller, the one the reset settings name is emptied but itself
    // stays.
    if (documentsFolder.isEmpty()) {
        QDir own(settings.documentsFolder);
        for (const QFileInfo &entry : own.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // isDir() follows links, so a link to a folder is removed as a file: the link goes,
            // its target keeps its content.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    } else {
        // `settings` is a local copy, so the folder takes effect only through setCurrent. What the
        // caller's folder already holds stays.
        settings.documentsFolder = documentsFolder;
        KvSettings::setCurrent(settings);
    }

    ConstantsKv::resetForTests();
    RestEndpoint::resetForTests();
    NetworkCallUtils::resetForTests();
    AppLocalStorage::resetForTests();
    KvDataLog::resetForTests();
    DragDropComposer::resetForTests();
    ComposerHandOver::resetForTests();
    StaticFunctionComposer::setRandomSource({});
    KvStaticCatalogs::resetForTests();
    StaticBreadCrumpManager::resetForTests();
    KvOpen::resetForTests();
    ShopHandOver::resetForTests();
    IntakeHandOver::resetForTests();
    KvCartService::resetForTests();
    KvWindowMetrics::resetForTests();
    KvImageCache::resetForTests();
    // Last: the resets above mark what they cleared.
    KvChanges::resetForTests();
}
