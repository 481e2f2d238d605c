/*
 * Builds small carts in memory with fixed, readable identifiers, so that a test can compare a
 * result with a short literal list. `line` makes the base record, `withProject` and `addChild`
 * extend it, and `fixtureCart` puts these together; every call makes new lines and photos, so a
 * test may change its cart freely. The functions after it turn one level of a cart into
 * identifiers in order, leaving accessory lines to `childIds`.
 */
#pragma once

// Small cart lines built in code for the cart's tests.

#include "screens/widgets/preorder/KvCartRules.h"

#include <QString>

namespace cartfx {

// The default size fits a 152 x 102 format at 10 pixels per unit (1520 / 152 = 1020 / 102 = 10),
// so such a photo adds nothing to the low quality or white band counts there.
inline KvPhotoPtr photo(const QString &guid, qint64 copies = 1, qint64 width = 1520, qint64 height = 1020)
{
    auto p = std::make_shared<KvPhoto>();
    p->Photo_Guid = guid;
    p->FullPath_ORIG = QStringLiteral("/photos/") + guid + QStringLiteral(".jpg");
    p->FullPath_TMB = QStringLiteral("/photos/") + guid + QStringLiteral("_TMB.jpg");
    p->WidthPhoto_ORIG = width;
    p->HeightPhoto_ORIG = height;
    p->n_copy = copies;
    return p;
}

inline ProductVariationsModel variant(qint64 idProduct, qint64 photoType)
{
    ProductVariationsModel v;
    v.idProduct = idProduct;
    v.photoType = photoType;
    v.description = QStringLiteral("Formato ") + QString::number(idProduct);
    return v;
}

// A line of any kind: `photoType` 1 makes a prints line (copies 0).
inline ModelItemPreOrderPtr line(const QString &id, qint64 idProduct, qint64 photoType, const QString &parent = {})
{
    ProductDetailsModel product;
    product.description = QStringLiteral("Prodotto ") + QString::number(idProduct);
    product.guidParentInPreOrder = parent;
    auto l = ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1.0"),
                                      .product = product,
                                      .variant = variant(idProduct, photoType),
                                      .composerCopies = photoType == 1 ? 0 : 1});
    // With an empty `id` the field stays as `make` left it, which is how a test gets a line that
    // the merge must name itself.
    if (!id.isEmpty())
        l->guidInPreOrder = id;
    return l;
}

// Changes the line it is given and returns the same pointer, so calls can be nested.
inline ModelItemPreOrderPtr withProject(ModelItemPreOrderPtr l, const QString &folder, int pagesInUse = 0)
{
    auto project = std::make_shared<ProjectComposerModel>();
    project->kvFolderProject = folder;
    project->projectName = QStringLiteral("Progetto ") + folder;
    for (int i = 0; i < pagesInUse; ++i)
        project->listPagesComposer->push_back(std::make_shared<ComposerPageModel>());
    l->project_composer_model = project;
    return l;
}

inline void addChild(const ModelItemPreOrderPtr &parent, const ModelItemPreOrderPtr &child)
{
    // The list is created with the first child only; a line without accessories keeps none at all.
    if (!parent->items_child_order)
        parent->items_child_order.emplace();
    // The identifier is copied now, so the parent must already have its final one.
    child->product.guidParentInPreOrder = KvCartRules::idOf(*parent);
    parent->items_child_order->push_back(child);
}

// Two lines: "A" (a photo book, copies 3) with the accessory lines "A1" and
// "A2", and "P", a prints line of format 2011 with the photos p1, p2, p3.
inline KvCartRules::Cart fixtureCart()
{
    auto a = withProject(line(QStringLiteral("A"), 1011, 3), QStringLiteral("folderA"), 24);
    a->num_cpy_composer = 3;
    // Copies of 2 differ from the 1 a new line starts with, so a merge that loses them shows.
    auto a1 = withProject(line(QStringLiteral("A1"), 3011, 0), QStringLiteral("folderA1"));
    a1->num_cpy_composer = 2;
    addChild(a, a1);
    addChild(a, line(QStringLiteral("A2"), 3012, 0));
    // The photos' copies add up to 2 + 1 + 4 = 7, the number the quote test expects for this line.
    auto p = line(QStringLiteral("P"), 2011, 1);
    p->kv_photos->push_back(photo(QStringLiteral("p1"), 2));
    p->kv_photos->push_back(photo(QStringLiteral("p2"), 1));
    p->kv_photos->push_back(photo(QStringLiteral("p3"), 4));
    return {a, p};
}

// Of a Cart or of the cart service's read-only Lines.
template <class Line> QStringList ids(const std::vector<std::shared_ptr<Line>> &cart)
{
    QStringList out;
    for (const auto &l : cart)
        out << KvCartRules::idOf(*l);
    return out;
}

inline QStringList childIds(const ModelItemPreOrder &parent)
{
    // A missing list and an empty one both give an empty result.
    QStringList out;
    if (parent.items_child_order)
        for (const auto &c : *parent.items_child_order)
            out << KvCartRules::idOf(*c);
    return out;
}

inline QStringList photoIds(const ModelItemPreOrder &l)
{
    QStringList out;
    for (const auto &p : *l.kv_photos)
        out << p->Photo_Guid;
    return out;
}

} // namespace cartfx
