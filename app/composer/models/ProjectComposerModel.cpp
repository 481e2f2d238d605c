/*
 * Turns a whole project into one JSON document and back, and clones it by doing both in a row. Two
 * helper templates handle the lists of shared pointers, while each nested record reads and writes
 * itself. The result is a local object until the return, so an exception on the way leaves the
 * caller without a half-read or half-written project. A new field has to be added to both fromJson
 * and toJson, or saving and cloning would lose it.
 */
#include "composer/models/ProjectComposerModel.h"

#include "composer/models/ComposerJson.h"

namespace {

// A null list is written as an empty array, so it looks the same as an empty list in the document.
// The key serves only to name the list in the error.
template <class T> Json writeShared(const std::shared_ptr<std::vector<std::shared_ptr<T>>> &list, const char *key)
{
    Json out = Json::array();
    if (!list)
        return out;
    for (const auto &item : *list) {
        // A hole would be written as null and make the project unreadable.
        if (!item)
            throw KvJsonError(QString::fromUtf8(key), QStringLiteral("an empty entry cannot be written"));
        out.push_back(item->toJson());
    }
    return out;
}

// The result is a new list with a new object for each entry, which keeps the rule that a project's
// lists are never null. Sharing is not kept: a page object held by both page lists is written
// twice and comes back as two separate pages. T needs a static fromJson that takes a JsonIn.
template <class T> std::shared_ptr<std::vector<std::shared_ptr<T>>> readShared(const JsonIn &in, const char *key)
{
    return std::make_shared<std::vector<std::shared_ptr<T>>>(
        in.list<std::shared_ptr<T>>(key, [](const JsonIn &item) { return std::make_shared<T>(T::fromJson(item)); }));
}

} // namespace

ProjectComposerModel ProjectComposerModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

ProjectComposerModel ProjectComposerModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ProjectComposerModel out;
    out.kvFullVersion = in.string("kvFullVersion");
    out.wCopComposer = in.real("wCopComposer", 0.0);
    out.hCopComposer = in.real("hCopComposer", 0.0);
    out.wPageComposer = in.real("wPageComposer", 0.0);
    out.hPageComposer = in.real("hPageComposer", 0.0);
    out.kvFolderProject = in.requiredString("kvFolderProject");
    out.projectName = in.string("projectName");
    out.dataProject = in.string("dataProject");
    out.isCompleted = in.integer("isCompleted", 0);
    out.orderedCount = in.integer("orderedCount", 0);
    out.listFullPagesComposer = readShared<ComposerPageModel>(in, "listFullPagesComposer");
    out.listPagesComposer = readShared<ComposerPageModel>(in, "listPagesComposer");
    out.listPhotoComposerInPage = readShared<KvPhotoComposer>(in, "listPhotoComposerInPage");
    out.listTextComposerInPage = readShared<KvTextComposer>(in, "listTextComposerInPage");
    out.listKvClipartComposerInPage = readShared<KvClipartComposer>(in, "listKvClipartComposerInPage");
    out.kvPhotoList = std::make_shared<KvPhotoList>(kvphoto::readList(in, "kvPhotoList"));
    // The variant, the option and the theme may be absent. The variant then keeps its default
    // value, and the other two stay unset.
    if (auto variant = in.optObject("productVariation"))
        out.productVariation = ProductVariationsModel::fromJson(*variant);
    out.product = ProductDetailsModel::fromJson(in.object("product"));
    if (auto option = in.optObject("productOptionsModel"))
        out.productOptionsModel = ProductOptionsModel::fromJson(*option);
    if (auto theme = in.optObject("selectedTheme"))
        out.selectedTheme = ThemeModel::fromJson(*theme);
    // The list reader returns a plain vector, so this choice and the garment choice are set after
    // a read, if only to an empty list.
    out.selectedSubThemes = in.list<SubThemeDetails>(
        "selectedSubThemes", [](const JsonIn &item) { return SubThemeDetails::fromJson(item); });
    out.selectedFashionOption =
        in.list<FashionItem>("selectedFashionOption", [](const JsonIn &item) { return FashionItem::fromJson(item); });
    // With their fallbacks, autoSave and need_change_ratio are also set after a read, even if the
    // document lacks them.
    out.autoSave = in.flag("autoSave", false);
    out.need_change_ratio = in.integer("need_change_ratio", 0);
    return out;
}

Json ProjectComposerModel::toJson() const
{
    Json out = kvjson::objectWithRoom(24);
    kvjson::put(out, "kvFullVersion", kvjson::text(kvFullVersion));
    kvjson::put(out, "wCopComposer", kvjson::real(wCopComposer, "wCopComposer"));
    kvjson::put(out, "hCopComposer", kvjson::real(hCopComposer, "hCopComposer"));
    kvjson::put(out, "wPageComposer", kvjson::real(wPageComposer, "wPageComposer"));
    kvjson::put(out, "hPageComposer", kvjson::real(hPageComposer, "hPageComposer"));
    kvjson::put(out, "kvFolderProject", kvjson::text(kvFolderProject));
    kvjson::put(out, "projectName", kvjson::text(projectName));
    kvjson::put(out, "dataProject", kvjson::text(dataProject));
    kvjson::put(out, "isCompleted", isCompleted);
    kvjson::put(out, "orderedCount", orderedCount);
    kvjson::put(out, "listFullPagesComposer", writeShared(listFullPagesComposer, "listFullPagesComposer"));
    kvjson::put(out, "listPagesComposer", writeShared(listPagesComposer, "listPagesComposer"));
    kvjson::put(out, "listPhotoComposerInPage", writeShared(listPhotoComposerInPage, "listPhotoComposerInPage"));
    kvjson::put(out, "listTextComposerInPage", writeShared(listTextComposerInPage, "listTextComposerInPage"));
    kvjson::put(out, "listKvClipartComposerInPage",
                writeShared(listKvClipartComposerInPage, "listKvClipartComposerInPage"));
    // A null photo tray is written as an empty array, like the other lists.
    kvjson::put(out, "kvPhotoList", kvPhotoList ? kvphoto::writeList(*kvPhotoList) : Json::array());
    kvjson::put(out, "productVariation", productVariation.toJson());
    kvjson::put(out, "product", product.toJson());
    // An unset option or theme is put as an explicit null, so the set of keys does not depend on
    // the choices made.
    kvjson::put(out, "productOptionsModel", productOptionsModel ? productOptionsModel->toJson() : Json(nullptr));
    kvjson::put(out, "selectedTheme", selectedTheme ? selectedTheme->toJson() : Json(nullptr));
    // The written form tells no choice (null) from a choice of nothing (an empty array). The
    // garment choice below follows the same rule.
    if (selectedSubThemes) {
        Json list = Json::array();
        for (const auto &sub : *selectedSubThemes)
            list.push_back(sub.toJson());
        kvjson::put(out, "selectedSubThemes", std::move(list));
    } else {
        kvjson::put(out, "selectedSubThemes", nullptr);
    }
    if (selectedFashionOption) {
        Json list = Json::array();
        for (const auto &item : *selectedFashionOption)
            list.push_back(item.toJson());
        kvjson::put(out, "selectedFashionOption", std::move(list));
    } else {
        kvjson::put(out, "selectedFashionOption", nullptr);
    }
    kvjson::put(out, "autoSave", autoSave.value_or(false));
    kvjson::put(out, "need_change_ratio", need_change_ratio.value_or(0));
    return out;
}

ProjectComposerModel ProjectComposerModel::clone() const
{
    // Cloning fails wherever writing or reading fails, for instance on a null list entry or an
    // infinite page width. The copy is equal in content but not in every unset field: an unset
    // autoSave is false in the clone, and an unset need_change_ratio is 0.
    return fromJson(toJson());
}
