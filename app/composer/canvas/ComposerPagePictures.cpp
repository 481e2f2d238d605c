/*
 * Lists the local pictures a page draws and hands them to the image store, which decodes and
 * filters them on workers. One entry point completes when a page's pictures are held; the other
 * launches the neighbouring pages and returns. A page that does not exist yields an empty list.
 */
#include "composer/canvas/ComposerPagePictures.h"

#include "composer/DragDropComposer.h"
#include "composer/models/ComposerPageModel.h"
#include "composer/models/LayoutOfPage.h"
#include "utils/KvAddress.h"
#include "utils/KvAsync.h"

namespace composerpagepictures {

std::vector<ComposerImageStore::Wanted> ofPage(const ComposerPagePtr &page)
{
    std::vector<ComposerImageStore::Wanted> wanted;
    if (!page)
        return wanted;
    // A page without an index collects the photos of page 0.
    const qint64 index = page->index.value_or(0);
    for (const KvPhotoComposerPtr &photo : *DragDropComposer::listPhotoComposerInPage) {
        if (!photo || photo->indexPageContained != index)
            continue;
        const KvPhoto &k = photo->kvPhoto;
        // Tag, brightness and contrast must match what the painter passes to `filtered`: the store
        // caches by them, so a different value would miss.
        const QString tag = photo->filterModel ? photo->filterModel->filterTag : QString();
        if (k.FullPathCrop_TMB && !k.FullPathCrop_TMB->isEmpty())
            wanted.push_back({*k.FullPathCrop_TMB, tag, k.brightness, k.contrast});
        // Listed even beside a crop, because drawing falls back to this thumbnail when the cropped
        // file cannot be read.
        wanted.push_back({k.FullPath_TMB, tag, k.brightness, k.contrast});
        // A mask box draws the thumbnail as it is.
        wanted.push_back({k.FullPath_TMB, QString(), 0.0, 1.0});
    }
    if (page->elements)
        for (const std::optional<QString> &background :
             {page->elements->element_background, page->elements->element_background_sx,
              page->elements->element_background_dx}) {
            const QString address = background.value_or(QString());
            // Remote backgrounds are left out: the store fetches those through `picture`.
            if (!address.isEmpty() && address != QLatin1String("#no_background") && !KvLinks::isRemoteAddress(address))
                wanted.push_back({address, QString(), 0.0, 1.0});
        }
    return wanted;
}

ComposerPagePtr pageAt(qint64 index)
{
    const ComposerPageListPtr pages = DragDropComposer::listPagesComposer;
    // Neighbours of page 0 include -1, which must be refused before the unsigned cast.
    if (!pages || index < 0 || index >= qint64(pages->size()))
        return {};
    return pages->at(size_t(index));
}

QCoro::Task<> prepare(qint64 index)
{
    QCoro::Task<> held = ComposerImageStore::instance().prepare(ofPage(pageAt(index)));
    co_await std::move(held);
}

void prepareAround(qint64 index)
{
    std::vector<ComposerImageStore::Wanted> wanted = ofPage(pageAt(index + 1));
    for (ComposerImageStore::Wanted &w : ofPage(pageAt(index - 1)))
        wanted.push_back(std::move(w));
    if (!wanted.empty())
        kvLaunch(ComposerImageStore::instance().prepare(std::move(wanted)), "composerpagepictures::prepareAround");
}

} // namespace composerpagepictures
