#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "config/KvSettings.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"

#include <QDate>
#include <QDebug>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentMap>

#include <unordered_map>

namespace {

const QString kStaticFunctionComposerStoreSource = QStringLiteral("StaticFunctionComposer");
const char *const kListKey = "project_list";

std::shared_ptr<KvKeyValueStore> projectStore()
{
    // The list is held as each project's compact text: a save re-writes only
    // the project it changes and never holds the whole list as parsed values.
    static const bool held = [] {
        KvKeyValueStore::holdItemsAsText(QStringLiteral("kelvora_project_list"), QString::fromLatin1(kListKey));
        return true;
    }();
    Q_UNUSED(held);
    return KvKeyValueStore::open(QStringLiteral("kelvora_project_list"));
}

// What reading one stored item found. Reading is deterministic and a stored
// text never changes, so the verdict is kept for as long as the store holds
// that very text (the cache holds the text, so its buffer cannot be reused).
struct Verdict {
    bool readable = false;
    QString folder;
    QString dataProject;
    qint64 orderedCount = 0;
    QString error;
};

struct KnownText {
    QByteArray text;
    Verdict verdict;
};

std::unordered_map<const char *, KnownText> &knownTexts()
{
    static std::unordered_map<const char *, KnownText> known;
    return known;
}

const Verdict *knownVerdict(const QByteArray &text)
{
    const auto &known = knownTexts();
    auto it = known.find(text.constData());
    if (it == known.end() || it->second.text.size() != text.size())
        return nullptr;
    return &it->second.verdict;
}

// Reads one stored item; fills `project` when given and the item is readable.
Verdict readItem(const QByteArray &text, std::optional<ProjectComposerModel> *project)
{
    Verdict verdict;
    try {
        ProjectComposerModel read =
            ProjectComposerModel::fromJson(kvjson::parse(std::string_view(text.constData(), size_t(text.size()))));
        if (!StaticFunctionComposer::parseProjectDate(read.dataProject).isValid())
            throw KvException(QStringLiteral("not a day/month/year date: ") + read.dataProject);
        verdict.readable = true;
        verdict.folder = read.kvFolderProject;
        verdict.dataProject = read.dataProject;
        verdict.orderedCount = read.orderedCount;
        if (project)
            *project = std::move(read);
    } catch (const KvJsonError &e) {
        verdict.error = e.message();
    } catch (...) {
        verdict.error = kvCurrentErrorText();
    }
    return verdict;
}

// One item read on a worker.
struct StoredProjectRead {
    QByteArray text;
    Verdict verdict;
    std::optional<ProjectComposerModel> project;
};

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
    std::vector<QByteArray> texts;
    texts.reserve(projects.size());
    for (const Json &p : projects)
        texts.push_back(QByteArray::fromStdString(kvjson::dumpCompact(p)));
    // On a failed write the store keeps the list it had, in memory and on disk.
    projectStore()->setItemTexts(QString::fromLatin1(kListKey), std::move(texts));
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

QCoro::Task<std::vector<StaticFunctionComposer::StoredItem>> StaticFunctionComposer::loadStoredItems(bool withProjects,
                                                                                                     bool offThread)
{
    std::optional<std::vector<QByteArray>> texts;
    try {
        texts = projectStore()->itemTexts(QString::fromLatin1(kListKey));
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << error;
        KvDataLog::start(KvDataLog::CodeLogError_StoreUnreadable,
                         QStringLiteral("Eccezione loadAllProject. Ecc ") + error + QStringLiteral(" - stk: "),
                         kStaticFunctionComposerStoreSource, QStringLiteral("LoadAllProject"));
        throw KvError(QStringLiteral("Impossibile caricare i progetti"));
    }
    std::vector<StoredItem> items;
    if (!texts) {
        knownTexts().clear();
        co_return items;
    }
    const qsizetype n = qsizetype(texts->size());
    items.reserve(size_t(n));
    // Reading whole projects is the long part of listing them: the items are
    // read side by side on the worker pool while the UI thread goes on.
    // Nothing else touches them meanwhile (each holds its own copy of its
    // text), and what was found is taken in order here.
    std::vector<StoredProjectRead> read(withProjects ? size_t(n) : 0);
    if (withProjects) {
        for (qsizetype i = 0; i < n; ++i)
            read[size_t(i)].text = (*texts)[size_t(i)];
        const auto readOne = [](StoredProjectRead &r) { r.verdict = readItem(r.text, &r.project); };
        if (offThread) {
            QFuture<void> reading = QtConcurrent::map(read, readOne);
            co_await reading;
        } else {
            QtConcurrent::blockingMap(read, readOne);
        }
    }
    std::unordered_map<const char *, KnownText> stillKnown;
    for (qsizetype i = 0; i < n; ++i) {
        StoredItem item;
        item.text = std::move((*texts)[size_t(i)]);
        if (withProjects)
            item.project = std::move(read[size_t(i)].project);
        const Verdict *known = withProjects ? nullptr : knownVerdict(item.text);
        const Verdict verdict = withProjects ? read[size_t(i)].verdict : known ? *known : readItem(item.text, nullptr);
        item.readable = verdict.readable;
        item.folder = verdict.folder;
        item.dataProject = verdict.dataProject;
        item.orderedCount = verdict.orderedCount;
        if (!verdict.readable) {
            qWarning().noquote() << verdict.error;
            KvDataLog::start(KvDataLog::CodeLogError_ProjectItemUnreadable,
                             QStringLiteral("Eccezione ciclo listProjectJson from Json [_ciclo: ")
                                 + QString::number(i + 1) + QLatin1Char('/') + QString::number(n)
                                 + QStringLiteral("]. Ecc ") + verdict.error + QStringLiteral(" - stk: "),
                             kStaticFunctionComposerStoreSource, QStringLiteral("LoadAllProject"));
        }
        stillKnown[item.text.constData()] = KnownText{item.text, verdict};
        items.push_back(std::move(item));
    }
    // Only the texts the store holds now stay known.
    knownTexts() = std::move(stillKnown);
    co_return items;
}

QCoro::Task<> StaticFunctionComposer::writeStoredItems(std::vector<StoredItem> items)
{
    // Items keep the text they were read with; only new or replaced projects
    // (without a text) are written out again.
    std::vector<QByteArray> texts;
    texts.reserve(items.size());
    for (StoredItem &item : items) {
        if (item.text.isEmpty() && item.project)
            item.text = QByteArray::fromStdString(kvjson::dumpCompact(item.project->toJson()));
        texts.push_back(item.text);
    }
    projectStore()->setItemTexts(QString::fromLatin1(kListKey), std::move(texts));
    co_return;
}

QCoro::Task<std::vector<ProjectComposerModel>> StaticFunctionComposer::LoadAllProject(bool offThread)
{
    std::vector<StoredItem> items = co_await loadStoredItems(true, offThread);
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
        const auto texts = projectStore()->itemTexts(QString::fromLatin1(kListKey));
        co_return texts ? qint64(texts->size()) : 0;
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
            DragDropComposer::installWorkingLists(project);
            KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection);
        }
        project.product.guidParentInPreOrder.clear();
        co_return project;
    } catch (...) {
        qWarning().noquote() << "LoadProject:" << kvCurrentErrorText();
        co_return std::nullopt;
    }
}
