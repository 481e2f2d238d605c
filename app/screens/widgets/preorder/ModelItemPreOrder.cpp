/*
 * Builds a cart line from named fields and carries it to and from JSON. Both fromJson overloads
 * start read at depth 0, and read calls itself for child lines; toJson walks the same tree by
 * calling itself on each child. The two sides share their key names, so a key changed in one has
 * to change in the other.
 */
#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include "composer/models/ComposerJson.h"

ModelItemPreOrderPtr ModelItemPreOrder::make(Fields f)
{
    auto line = std::make_shared<ModelItemPreOrder>();
    line->kvFullVersion = std::move(f.kvFullVersion);
    line->guidInPreOrder = std::move(f.guidInPreOrder);
    line->product = std::move(f.product);
    line->product_variation = std::move(f.variant);
    line->num_pages = f.pages;
    line->qta_photos_white_bands = f.photosWithWhiteBands;
    line->qta_photos_low_quality = f.photosOfLowQuality;
    // A caller that gives no photos gets an empty list, so a line made here holds a list object.
    line->kv_photos = f.photos ? std::move(f.photos) : std::make_shared<KvPhotoList>();
    line->num_cpy_composer = f.composerCopies;
    line->project_composer_model = std::move(f.project);
    return line;
}

ModelItemPreOrder ModelItemPreOrder::fromJson(const Json &json)
{
    return read(JsonIn(json), 0);
}

ModelItemPreOrder ModelItemPreOrder::fromJson(const JsonIn &in)
{
    return read(in, 0);
}

ModelItemPreOrder ModelItemPreOrder::read(const JsonIn &in, int depth)
{
    in.requireObject();
    // The outermost line is depth 0, so depths 0 to 8 are read and a child at depth 9 is refused.
    // The test comes before any member is read, which bounds the recursion.
    if (depth > maxNesting)
        in.failHere(QStringLiteral("cart lines nested too deeply"));
    ModelItemPreOrder out;
    out.kvFullVersion = in.string("kvFullVersion");
    if (auto product = in.optObject("product"))
        out.product = ProductDetailsModel::fromJson(*product);
    if (auto variant = in.optObject("product_variation"))
        out.product_variation = ProductVariationsModel::fromJson(*variant);
    out.num_pages = in.integer("num_pages", 0);
    out.qta_photos_white_bands = in.integer("qta_photos_white_bands", 0);
    out.qta_photos_low_quality = in.integer("qta_photos_low_quality", 0);
    out.kv_photos = std::make_shared<KvPhotoList>(kvphoto::readList(in, "kv_photos"));
    out.num_cpy_composer = in.integer("num_cpy_composer", 0);
    if (auto project = in.optObject("project_composer_model"))
        out.project_composer_model = std::make_shared<ProjectComposerModel>(ProjectComposerModel::fromJson(*project));
    // Without the key the optional stays unset, which toJson treats like an empty list.
    if (in.has("items_child_order")) {
        out.items_child_order = in.list<ModelItemPreOrderPtr>("items_child_order", [depth](const JsonIn &item) {
            return std::make_shared<ModelItemPreOrder>(read(item, depth + 1));
        });
    }
    out.guidInPreOrder = in.string("guidInPreOrder");
    return out;
}

Json ModelItemPreOrder::toJson() const
{
    // Eleven is the number of members put below; keep it in step when one is added.
    Json out = kvjson::objectWithRoom(11);
    kvjson::put(out, "kvFullVersion", kvjson::text(kvFullVersion));
    kvjson::put(out, "product", product.toJson());
    kvjson::put(out, "product_variation", product_variation.toJson());
    kvjson::put(out, "num_pages", num_pages);
    kvjson::put(out, "qta_photos_white_bands", qta_photos_white_bands);
    kvjson::put(out, "qta_photos_low_quality", qta_photos_low_quality);
    kvjson::put(out, "num_cpy_composer", num_cpy_composer);
    // A null list and an empty one are both written as null, so the JSON does not tell them apart.
    kvjson::put(out, "kv_photos", kv_photos && !kv_photos->empty() ? kvphoto::writeList(*kv_photos) : Json(nullptr));
    kvjson::put(out, "project_composer_model",
                project_composer_model ? project_composer_model->toJson() : Json(nullptr));
    if (items_child_order && !items_child_order->empty()) {
        Json children = Json::array();
        for (const auto &child : *items_child_order) {
            // One null child stops the whole write by an exception, so no line is returned with a
            // child silently dropped.
            if (!child)
                throw KvJsonError(QStringLiteral("items_child_order"),
                                  QStringLiteral("an empty line cannot be written"));
            children.push_back(child->toJson());
        }
        kvjson::put(out, "items_child_order", std::move(children));
    } else {
        kvjson::put(out, "items_child_order", nullptr);
    }
    // An unset identifier is written just as an empty one is.
    kvjson::put(out, "guidInPreOrder", kvjson::text(guidInPreOrder.value_or(QString())));
    return out;
}
