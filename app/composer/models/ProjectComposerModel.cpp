#include "composer/models/ProjectComposerModel.h"

#include "composer/models/ComposerJson.h"

namespace {

template <class T>
Json writeShared(const std::shared_ptr<std::vector<std::shared_ptr<T>>> &list, const char *key)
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

template <class T>
std::shared_ptr<std::vector<std::shared_ptr<T>>> readShared(const JsonIn &in, const char *key)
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
    if (auto variant = in.optObject("productVariation"))
        out.productVariation = ProductVariationsModel::fromJson(*variant);
    out.product = ProductDetailsModel::fromJson(in.object("product"));
    if (auto option = in.optObject("productOptionsModel"))
        out.productOptionsModel = ProductOptionsModel::fromJson(*option);
    if (auto theme = in.optObject("selectedTheme"))
        out.selectedTheme = ThemeModel::fromJson(*theme);
    out.selectedSubThemes = in.list<SubThemeDetails>("selectedSubThemes", [](const JsonIn &item) { return SubThemeDetails::fromJson(item); });
    out.selectedFashionOption = in.list<FashionItem>("selectedFashionOption", [](const JsonIn &item) { return FashionItem::fromJson(item); });
    out.autoSave = in.flag("autoSave", false);
    out.need_change_ratio = in.integer("need_change_ratio", 0);
    return out;
}

Json ProjectComposerModel::toJson() const
{
    Json out = composerjson::objectWithRoom(24);
    composerjson::put(out, "kvFullVersion", kvjson::text(kvFullVersion));
    composerjson::put(out, "wCopComposer", kvjson::real(wCopComposer, "wCopComposer"));
    composerjson::put(out, "hCopComposer", kvjson::real(hCopComposer, "hCopComposer"));
    composerjson::put(out, "wPageComposer", kvjson::real(wPageComposer, "wPageComposer"));
    composerjson::put(out, "hPageComposer", kvjson::real(hPageComposer, "hPageComposer"));
    composerjson::put(out, "kvFolderProject", kvjson::text(kvFolderProject));
    composerjson::put(out, "projectName", kvjson::text(projectName));
    composerjson::put(out, "dataProject", kvjson::text(dataProject));
    composerjson::put(out, "isCompleted", isCompleted);
    composerjson::put(out, "orderedCount", orderedCount);
    composerjson::put(out, "listFullPagesComposer", writeShared(listFullPagesComposer, "listFullPagesComposer"));
    composerjson::put(out, "listPagesComposer", writeShared(listPagesComposer, "listPagesComposer"));
    composerjson::put(out, "listPhotoComposerInPage", writeShared(listPhotoComposerInPage, "listPhotoComposerInPage"));
    composerjson::put(out, "listTextComposerInPage", writeShared(listTextComposerInPage, "listTextComposerInPage"));
    composerjson::put(out, "listKvClipartComposerInPage", writeShared(listKvClipartComposerInPage, "listKvClipartComposerInPage"));
    composerjson::put(out, "kvPhotoList", kvPhotoList ? kvphoto::writeList(*kvPhotoList) : Json::array());
    composerjson::put(out, "productVariation", productVariation.toJson());
    composerjson::put(out, "product", product.toJson());
    composerjson::put(out, "productOptionsModel", productOptionsModel ? productOptionsModel->toJson() : Json(nullptr));
    composerjson::put(out, "selectedTheme", selectedTheme ? selectedTheme->toJson() : Json(nullptr));
    if (selectedSubThemes) {
        Json list = Json::array();
        for (const auto &sub : *selectedSubThemes)
            list.push_back(sub.toJson());
        composerjson::put(out, "selectedSubThemes", std::move(list));
    } else {
        composerjson::put(out, "selectedSubThemes", nullptr);
    }
    if (selectedFashionOption) {
        Json list = Json::array();
        for (const auto &item : *selectedFashionOption)
            list.push_back(item.toJson());
        composerjson::put(out, "selectedFashionOption", std::move(list));
    } else {
        composerjson::put(out, "selectedFashionOption", nullptr);
    }
    composerjson::put(out, "autoSave", autoSave.value_or(false));
    composerjson::put(out, "need_change_ratio", need_change_ratio.value_or(0));
    return out;
}

ProjectComposerModel ProjectComposerModel::clone() const
{
    return fromJson(toJson());
}
