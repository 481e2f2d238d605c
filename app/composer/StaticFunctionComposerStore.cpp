#include "composer/StaticFunctionComposer.h"

#include "utils/KvDataLog.h"
#include "composer/DragDropComposer.h"
#include "config/KvSettings.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"
#include "utils/KvChanges.h"

#include <QDate>
#include <QDebug>
#include <QFile>

namespace {

const QString kSource = QStringLiteral("StaticFunctionComposer");
const char *const kListKey = "project_list";

std::shared_ptr<KvKeyValueStore> projectStore()
{
    return KvKeyValueStore::open(QStringLiteral("kelvora_project_list"));
}

} // namespace

QCoro::Task<std::optional<Json>> StaticFunctionComposer::getProjectStorage()
{
    std::optional<Json> value = projectStore()->value(QString::fromLatin1(kListKey));
    if (value && value->is_null())
        value.reset();
    co_return value;
}

QCoro::Task<> StaticFunctionComposer::setProjectStorage(std::vector<Json> projects)
{
    Json list = Json::array();
    for (auto &p : projects)
        list.push_back(std::move(p));
    auto store = projectStore();
    const QString key = QString::fromLatin1(kListKey);
    const std::optional<Json> before = store->value(key);
    try {
        store->setValue(key, list);
    } catch (...) {
        // The store keeps a value it failed to write; put the old list back in
        // memory so readers keep seeing what is on disk.
        try {
            if (before)
                store->setValue(key, *before);
            else
                store->remove(key);
        } catch (...) {
        }
        throw;
    }
    co_return;
}

QDate StaticFunctionComposer::parseProjectDate(const QString &dataProject)
{
    const QString iso = StaticClass::convert_DateIT_to_DateEN(dataProject);
    return QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
}

QString StaticFunctionComposer::todayPadded()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString StaticFunctionComposer::todayUnpadded()
{
    return QDate::currentDate().toString(QStringLiteral("d/M/yyyy"));
}

QCoro::Task<std::vector<StaticFunctionComposer::StoredItem>> StaticFunctionComposer::loadStoredItems()
{
    std::optional<Json> raw;
    try {
        raw = co_await getProjectStorage();
        if (raw && !raw->is_array())
            throw KvException(QStringLiteral("the project list is not a list"));
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << error;
        KvDataLog::start(KvDataLog::CodeLogError_StoreUnreadable, QStringLiteral("Eccezione loadAllProject. Ecc ") + error + QStringLiteral(" - stk: "),
                          kSource, QStringLiteral("LoadAllProject"));
        throw KvError(QStringLiteral("Impossibile caricare i progetti"));
    }
    std::vector<StoredItem> items;
    if (!raw)
        co_return items;
    const qsizetype n = qsizetype(raw->size());
    items.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        StoredItem item;
        item.raw = std::move((*raw)[size_t(i)]);
        try {
            ProjectComposerModel project = ProjectComposerModel::fromJson(item.raw);
            if (!parseProjectDate(project.dataProject).isValid())
                throw KvException(QStringLiteral("not a day/month/year date: ") + project.dataProject);
            item.project = std::move(project);
        } catch (const KvJsonError &e) {
            const QString error = e.message();
            qWarning().noquote() << error;
            KvDataLog::start(KvDataLog::CodeLogError_ProjectItemUnreadable,
                              QStringLiteral("Eccezione ciclo listProjectJson from Json [_ciclo: ") + QString::number(i + 1)
                                  + QLatin1Char('/') + QString::number(n) + QStringLiteral("]. Ecc ") + error
                                  + QStringLiteral(" - stk: "),
                              kSource, QStringLiteral("LoadAllProject"));
        } catch (...) {
            const QString error = kvCurrentErrorText();
            qWarning().noquote() << error;
            KvDataLog::start(KvDataLog::CodeLogError_ProjectItemUnreadable,
                              QStringLiteral("Eccezione ciclo listProjectJson from Json [_ciclo: ") + QString::number(i + 1)
                                  + QLatin1Char('/') + QString::number(n) + QStringLiteral("]. Ecc ") + error
                                  + QStringLiteral(" - stk: "),
                              kSource, QStringLiteral("LoadAllProject"));
        }
        items.push_back(std::move(item));
    }
    co_return items;
}

QCoro::Task<> StaticFunctionComposer::writeStoredItems(std::vector<StoredItem> items)
{
    std::vector<Json> out;
    out.reserve(items.size());
    for (const StoredItem &item : items)
        out.push_back(item.project ? item.project->toJson() : item.raw);
    co_await setProjectStorage(std::move(out));
}

QCoro::Task<std::vector<ProjectComposerModel>> StaticFunctionComposer::LoadAllProject()
{
    std::vector<StoredItem> items = co_await loadStoredItems();
    std::vector<std::pair<QDate, ProjectComposerModel>> dated;
    dated.reserve(items.size());
    for (StoredItem &item : items)
        if (item.project)
            dated.emplace_back(parseProjectDate(item.project->dataProject), std::move(*item.project));
    // Newest first; projects of the same day keep their stored order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<ProjectComposerModel> out;
    out.reserve(dated.size());
    for (auto &d : dated)
        out.push_back(std::move(d.second));
    co_return out;
}

QCoro::Task<qint64> StaticFunctionComposer::countStoredProjects()
{
    try {
        const std::optional<Json> raw = co_await getProjectStorage();
        if (!raw)
            co_return 0;
        if (!raw->is_array())
            co_return -1;
        co_return qint64(raw->size());
    } catch (...) {
        co_return -1;
    }
}

QCoro::Task<std::optional<ProjectComposerModel>> StaticFunctionComposer::LoadProject(QString folderName, bool install)
{
    try {
        std::vector<ProjectComposerModel> all = co_await LoadAllProject();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const ProjectComposerModel &p) { return p.kvFolderProject == folderName; });
        if (it == all.end())
            co_return std::nullopt;
        ProjectComposerModel project = std::move(*it);
        for (const KvPhotoComposerPtr &element : *project.listPhotoComposerInPage) {
            KvPhoto &photo = element->kvPhoto;
            auto pair = [](std::optional<QString> &elementSide, QString &photoSide) {
                if (!elementSide || elementSide->isEmpty())
                    elementSide = photoSide;
                else if (photoSide.isEmpty())
                    photoSide = *elementSide;
            };
            pair(element->fullPathNoFilter_TMB, photo.FullPath_TMB);
            QString crop = photo.FullPathCrop_TMB.value_or(QString());
            pair(element->fullPathNoFilter_TMB_CROPPED, crop);
            photo.FullPathCrop_TMB = crop;
        }
        if (install) {
            DragDropComposer::listFullPagesComposer = project.listFullPagesComposer;
            DragDropComposer::listPagesComposer = project.listPagesComposer;
            DragDropComposer::listPhotoComposerInPage = project.listPhotoComposerInPage;
            DragDropComposer::listTextComposerInPage = project.listTextComposerInPage;
            DragDropComposer::listKvClipartComposerInPage = project.listKvClipartComposerInPage;
            KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection);
        }
        project.product.guidParentInPreOrder.clear();
        co_return project;
    } catch (...) {
        qWarning().noquote() << "LoadProject:" << kvCurrentErrorText();
        co_return std::nullopt;
    }
}
