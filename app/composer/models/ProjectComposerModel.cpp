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
    Json out = Json::object();
    out["kvFullVersion"] = kvjson::text(kvFullVersion);
    out["wCopComposer"] = kvjson::real(wCopComposer, "wCopComposer");
    out["hCopComposer"] = kvjson::real(hCopComposer, "hCopComposer");
    out["wPageComposer"] = kvjson::real(wPageComposer, "wPageComposer");
    out["hPageComposer"] = kvjson::real(hPageComposer, "hPageComposer");
    out["kvFolderProject"] = kvjson::text(kvFolderProject);
    out["projectName"] = kvjson::text(projectName);
    out["dataProject"] = kvjson::text(dataProject);
    out["isCompleted"] = isCompleted;
    out["orderedCount"] = orderedCount;
    out["listFullPagesComposer"] = writeShared(listFullPagesComposer, "listFullPagesComposer");
    out["listPagesComposer"] = writeShared(listPagesComposer, "listPagesComposer");
    out["listPhotoComposerInPage"] = writeShared(listPhotoComposerInPage, "listPhotoComposerInPage");
    out["listTextComposerInPage"] = writeShared(listTextComposerInPage, "listTextComposerInPage");
    out["listKvClipartComposerInPage"] = writeShared(listKvClipartComposerInPage, "listKvClipartComposerInPage");
    out["kvPhotoList"] = kvPhotoList ? kvphoto::writeList(*kvPhotoList) : Json::array();
    out["productVariation"] = productVariation.toJson();
    out["product"] = product.toJson();
    out["productOptionsModel"] = productOptionsModel ? productOptionsModel->toJson() : Json(nullptr);
    out["selectedTheme"] = selectedTheme ? selectedTheme->toJson() : Json(nullptr);
    if (selectedSubThemes) {
        Json list = Json::array();
        for (const auto &sub : *selectedSubThemes)
            list.push_back(sub.toJson());
        out["selectedSubThemes"] = std::move(list);
    } else {
        out["selectedSubThemes"] = nullptr;
    }
    if (selectedFashionOption) {
        Json list = Json::array();
        for (const auto &item : *selectedFashionOption)
            list.push_back(item.toJson());
        out["selectedFashionOption"] = std::move(list);
    } else {
        out["selectedFashionOption"] = nullptr;
    }
    out["autoSave"] = autoSave.value_or(false);
    out["need_change_ratio"] = need_change_ratio.value_or(0);
    return out;
}

ProjectComposerModel ProjectComposerModel::clone() const
{
    return fromJson(toJson());
}
