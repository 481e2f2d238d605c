/*
 * Builds a synthetic project in memory for benchmarks, with sizes set by the caller. makeProject
 * first creates the pages, each with layout boxes and a copy in the full list, then spreads the
 * elements over them by number. Paths and positions follow from the element number and repeat
 * between runs, while the ids are newly generated each time.
 */
#pragma once

// A large project as the editor holds it: 100 pages with layouts and margin
// cuts, 1,000 photo, text and design elements, and a tray of 600 photos.

#include "composer/models/ProjectComposerModel.h"
#include "utils/KvIds.h"

// The number is padded to at least four digits: "img" and 7 end in img_0007.jpg, and 12345 stays
// whole.
inline QString benchPhotoPath(const char *kind, int i)
{
    return QStringLiteral("/Users/anna/Documents/KelvoraSoftwareStorage/2026121410305/%1_%2.jpg")
        .arg(QString::fromLatin1(kind))
        .arg(i, 4, 10, QLatin1Char('0'));
}

inline KvPhoto makePhoto(int i)
{
    KvPhoto photo(KvIds::uuidV1(), benchPhotoPath("img", i), 4032, 3024, benchPhotoPath("tmb", i), 400, 300);
    photo.AreaCrop = KvAreaCrop(0.1, 0.05, 0.9, 0.75);
    photo.FullPathCrop_TMB = benchPhotoPath("crop", i);
    photo.filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), std::nullopt};
    photo.dateByExif = QStringLiteral("02/08/2026");
    photo.V_O_Q = QStringLiteral("O");
    photo.tagSortOption_Name = QStringLiteral("img_%1.jpg").arg(i);
    return photo;
}

// Needs at least one page when there are elements, because each element's page is its number
// modulo pages.
inline ProjectComposerModel makeProject(int pages, int elements)
{
    ProjectComposerModel project;
    project.kvFolderProject = QStringLiteral("2026121410305");
    project.projectName = QStringLiteral("Vacanze al mare");
    project.wPageComposer = 812.5;
    project.hPageComposer = 406.25;
    for (int p = 0; p < pages; ++p) {
        auto page = std::make_shared<ComposerPageModel>();
        page->index = p;
        page->page_type = p == 0 ? 0 : 1;
        page->width = 6000;
        page->height = 3000;
        // Page size over composer size: 6000 / 812.5 and 3000 / 406.25 give the same ratio. Change
        // these values together.
        page->w_rapp_page_orig_tmb = 7.384615384615385;
        page->h_rapp_page_orig_tmb = 7.384615384615385;
        page->dpi = 300;
        page->elements = std::make_shared<LayoutOfPage>();
        page->elements->photos = std::make_shared<ElmentDimensionList>();
        page->elements->texts = std::make_shared<ElmentDimensionList>();
        for (int b = 0; b < 4; ++b) {
            auto box = std::make_shared<ElmentDimension>();
            box->id = b;
            // Tops are 100, 800, 1500 and 2200. Each box is 650 high, so 50 stay free between them
            // and the last ends at 2850, inside the 3000 of the page.
            box->top = 100 + b * 700;
            box->left = 100;
            box->width = 2800;
            box->height = 650;
            box->GuIdInComposer = KvIds::uuidV1();
            page->elements->photos->push_back(box);
        }
        page->margin_cut = std::make_shared<MarginCut>(QStringLiteral("WHITE"), 5900, 2900, 1, 150, 40);
        project.listPagesComposer->push_back(page);
        // The full list gets a cloned page object, not a second pointer to the same one.
        project.listFullPagesComposer->push_back(std::make_shared<ComposerPageModel>(page->clone()));
    }
    for (int e = 0; e < elements; ++e) {
        // Of every ten elements, 0 to 5 are photos, 6 to 8 texts and 9 a design, so 1,000 elements
        // give 600, 300 and 100.
        const int kind = e % 10;
        if (kind < 6) {
            auto photo = std::make_shared<KvPhotoComposer>(makePhoto(e));
            photo->GuIdInComposer = KvIds::uuidV1();
            // With 100 pages, page 7 gets elements 7, 107 and so on up to 907. As 100 is a
            // multiple of ten, these are all of one kind, here texts.
            photo->indexPageContained = e % pages;
            photo->top = 12.5 + e;
            photo->left = 4.25 * e;
            photo->width = 280.0;
            photo->height = 210.0;
            photo->angle = 0.1;
            photo->zindex = e;
            project.listPhotoComposerInPage->push_back(photo);
            // The tray photo comes from a second makePhoto call: the same paths as the placed one,
            // but built with a new id.
            project.kvPhotoList->push_back(std::make_shared<KvPhoto>(makePhoto(e)));
        } else if (kind < 9) {
            auto text = std::make_shared<KvTextComposer>(QStringLiteral("Estate %1").arg(e));
            text->GuIdInComposer = KvIds::uuidV1();
            text->indexPageContained = e % pages;
            text->width = 150.0;
            text->height = 50.0;
            text->textProperties->font_family = QStringLiteral("Lora");
            text->textProperties->font_size = QStringLiteral("24");
            project.listTextComposerInPage->push_back(text);
        } else {
            ItemsDetailDesign item;
            item.id = e;
            item.image_url = QStringLiteral("https://img.example/design/%1.png").arg(e);
            auto design = std::make_shared<KvClipartComposer>(item);
            design->GuIdInComposer = KvIds::uuidV1();
            design->indexPageContained = e % pages;
            design->width = 90.0;
            design->height = 90.0;
            project.listKvClipartComposerInPage->push_back(design);
        }
    }
    return project;
}
