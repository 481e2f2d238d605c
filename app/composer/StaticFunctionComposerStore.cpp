#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "composer/KvProjectSummaries.h"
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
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

// The threads that read stored projects. Not the shared pool: Qt's painter
// splits the UI thread's larger fills and image conversions over that pool
// and waits for them, and a read of the whole list holds every thread it
// gets until the last item is read, so the screen showing the cards could
// not paint before the read ended. One core is left to the UI thread.
QThreadPool *projectReadPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    (void)configured;
    return &pool;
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
    KvProjectSummaries::Summary summary;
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

// What reading the text a project was just written as finds; none when its
// date would make the reader refuse it.
std::optional<Verdict> verdictOf(const ProjectComposerModel &project)
{
    if (!StaticFunctionComposer::parseProjectDate(project.dataProject).isValid())
        return std::nullopt;
    Verdict verdict;
    verdict.readable = true;
    verdict.folder = project.kvFolderProject;
    verdict.dataProject = project.dataProject;
    verdict.orderedCount = project.orderedCount;
    verdict.summary = KvProjectSummaries::Summary::of(project);
    return verdict;
}

// The verdict on the project `read` gives (its failure included); fills
// `project` when given and the project is readable.
template <class Read> Verdict judged(Read read, std::optional<ProjectComposerModel> *project)
{
    Verdict verdict;
    try {
        ProjectComposerModel readProject = read();
        std::optional<Verdict> found = verdictOf(readProject);
        if (!found)
            throw KvException(QStringLiteral("not a day/month/year date: ") + readProject.dataProject);
        verdict = std::move(*found);
        if (project)
            *project = std::move(readProject);
    } catch (const KvJsonError &e) {
        verdict.error = e.message();
    } catch (...) {
        verdict.error = kvCurrentErrorText();
    }
    return verdict;
}

// Reads one stored item; fills `project` when given and the item is readable.
Verdict readItem(const QByteArray &text, std::optional<ProjectComposerModel> *project)
{
    return judged(
        [&] {
            return ProjectComposerModel::fromJson(
                kvjson::parse(std::string_view(text.constData(), size_t(text.size()))));
        },
        project);
}

// A stored project's text as a document, for a project opened while the
// customer waits: the members of its top object parsed in two halves side by
// side, on the caller's thread and on one of the store's. The document, or
// the error, is the very one kvjson::parse gives: a text that does not split
// cleanly is parsed whole.
Json parseOpenedText(std::string_view text)
{
    if (kvjson::nestingDepth(text) > kvjson::kMaxDepth)
        return kvjson::parse(text);
    const std::optional<std::vector<kvjson::MemberSpan>> members = kvjson::scanObject(text);
    if (!members || members->size() < 2)
        return kvjson::parse(text);
    const std::vector<kvjson::MemberSpan> &spans = *members;
    auto length = [](const kvjson::Span &span) { return span.end - span.begin; };
    size_t total = 0;
    for (const kvjson::MemberSpan &m : spans)
        total += length(m.value);
    // The first half ends where it comes closest to half the text: a project
    // is mostly three or four long lists, and one of them overshooting half
    // would leave the other thread little to do.
    size_t cut = 0;
    for (size_t first = 0; cut + 1 < spans.size(); ++cut) {
        const size_t next = first + length(spans[cut].value);
        if (2 * next > total && 2 * next - total > total - 2 * first)
            break;
        first = next;
    }
    std::vector<std::optional<Json>> keys(spans.size());
    std::vector<std::optional<Json>> values(spans.size());
    auto parseMembers = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            try {
                keys[i] = Json::parse(text.substr(spans[i].key.begin, length(spans[i].key)));
                values[i] = Json::parse(text.substr(spans[i].value.begin, length(spans[i].value)));
            } catch (...) {
                return; // parsed whole below, for its error
            }
        }
    };
    QFuture<void> secondHalf = QtConcurrent::run(projectReadPool(), [&] { parseMembers(cut, spans.size()); });
    parseMembers(0, cut);
    // Run here when no worker took it yet.
    secondHalf.waitForFinished();
    Json out = Json::object();
    // Room for every member at once: the object keeps its members in one
    // vector, and each growth would copy the members already in it whole.
    out.get_ref<Json::object_t &>().reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        if (!keys[i] || !values[i] || !keys[i]->is_string())
            return kvjson::parse(text);
        // As the parser itself does with a key given twice: the last value, in
        // the first one's place.
        out[keys[i]->get<std::string>()] = std::move(*values[i]);
    }
    return out;
}

// readItem for a project being opened (the text parsed by parseOpenedText);
// with `copy`, a second project from the same document, built meanwhile on
// one of the store's threads, that shares nothing with the first.
Verdict readOpenedItem(const QByteArray &text, std::optional<ProjectComposerModel> *project,
                       std::optional<ProjectComposerModel> *copy)
{
    return judged(
        [&] {
            const Json json = parseOpenedText(std::string_view(text.constData(), size_t(text.size())));
            std::function<std::optional<ProjectComposerModel>()> buildCopy = [&json]() {
                try {
                    return std::optional<ProjectComposerModel>(ProjectComposerModel::fromJson(json));
                } catch (...) {
                    return std::optional<ProjectComposerModel>();
                }
            };
            QFuture<std::optional<ProjectComposerModel>> copied;
            if (copy)
                copied = QtConcurrent::run(projectReadPool(), std::move(buildCopy));
            std::optional<ProjectComposerModel> read;
            std::exception_ptr failure;
            try {
                read = ProjectComposerModel::fromJson(json);
            } catch (...) {
                failure = std::current_exception();
            }
            // The copy reads the document: it ends before the document goes.
            if (copy)
                *copy = copied.result();
            if (failure)
                std::rethrow_exception(failure);
            return std::move(*read);
        },
        project);
}

// One item read on a worker.
struct StoredProjectRead {
    QByteArray text;
    Verdict verdict;
    std::optional<ProjectComposerModel> project;
};

// --- the cards index ----------------------------------------------------------
// A small file beside the list: for each stored item, its length and digest
// and what its card shows. It only saves reading whole projects; an entry
// whose item is gone or changed is never used, and the list stays the truth.

constexpr int kProjectIndexVersion = 1;

QString projectIndexPath()
{
    return QDir(KvSettings::current().documentsPath()).filePath(KvProjectSummaries::indexFile);
}

// Each item's length and a digest of its bytes. A stored text never
// changes, so the digest is kept for as long as the list holds that text.
std::vector<QByteArray> storedItemDigests(const std::vector<QByteArray> &texts)
{
    static std::unordered_map<const char *, std::pair<QByteArray, QByteArray>> known;
    std::unordered_map<const char *, std::pair<QByteArray, QByteArray>> stillKnown;
    std::vector<QByteArray> digests;
    digests.reserve(texts.size());
    for (const QByteArray &text : texts) {
        QByteArray digest;
        if (auto it = known.find(text.constData()); it != known.end() && it->second.first.size() == text.size())
            digest = it->second.second;
        else
            digest = QByteArray::number(qulonglong(text.size())) + ':'
                + QByteArray::number(qulonglong(qHash(QByteArrayView(text), size_t(0x4b56))), 16);
        stillKnown[text.constData()] = {text, digest};
        digests.push_back(digest);
    }
    known = std::move(stillKnown);
    return digests;
}

struct ProjectIndexEntry {
    bool readable = false;
    KvProjectSummaries::Summary summary;
};

// The entries of the index file by digest; none when it is missing, damaged
// or of another version.
std::unordered_map<std::string, ProjectIndexEntry> readProjectIndex(size_t &itemCount)
{
    std::unordered_map<std::string, ProjectIndexEntry> entries;
    itemCount = 0;
    QFile file(projectIndexPath());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    try {
        const Json index = kvjson::parse(file.readAll().toStdString());
        if (!index.is_object() || index.value("version", 0) != kProjectIndexVersion || !index.contains("items")
            || !index["items"].is_array())
            return entries;
        itemCount = index["items"].size();
        for (const Json &item : index["items"]) {
            if (!item.is_object() || !item.contains("digest") || !item["digest"].is_string())
                continue;
            ProjectIndexEntry entry;
            entry.readable = item.value("readable", false);
            if (entry.readable)
                entry.summary = KvProjectSummaries::Summary::fromJson(item.value("summary", Json()));
            entries[item["digest"].get<std::string>()] = std::move(entry);
        }
    } catch (...) {
        qWarning().noquote() << "the project cards index is ignored:" << kvCurrentErrorText();
        entries.clear();
        itemCount = 0;
    }
    return entries;
}

void writeProjectIndex(const std::vector<std::pair<QByteArray, ProjectIndexEntry>> &items)
{
    Json list = Json::array();
    for (const auto &[digest, entry] : items) {
        Json item = Json::object();
        item["digest"] = digest.toStdString();
        item["readable"] = entry.readable;
        if (entry.readable)
            item["summary"] = entry.summary.toJson();
        list.push_back(std::move(item));
    }
    Json index = Json::object();
    index["version"] = kProjectIndexVersion;
    index["items"] = std::move(list);
    QString error;
    // Only time is lost when it cannot be written: the next reader reads
    // the projects again.
    if (!KvFiles::writeAtomic(projectIndexPath(), kvjson::dumpBytes(index), &error))
        qWarning().noquote() << "the project cards index cannot be written:" << error;
}

using ProjectIndexEntries = std::vector<std::pair<QByteArray, ProjectIndexEntry>>;

// Keeps what is known of the texts the list now holds, these written ones
// included, and yields the cards index that goes with them (none when an
// item was never read in this run), so neither the next save nor the next
// opening of the saved projects reads them again.
std::optional<ProjectIndexEntries> rememberStoredTexts(const std::vector<QByteArray> &texts,
                                                       std::vector<std::optional<Verdict>> written)
{
    std::unordered_map<const char *, KnownText> stillKnown;
    bool allKnown = true;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::optional<Verdict> verdict = std::move(written[i]);
        if (!verdict)
            if (const Verdict *known = knownVerdict(texts[i]))
                verdict = *known;
        if (!verdict) {
            allKnown = false;
            continue;
        }
        stillKnown[texts[i].constData()] = KnownText{texts[i], std::move(*verdict)};
    }
    knownTexts() = std::move(stillKnown);
    // An item never read in this run keeps the index as it is: it is read,
    // and the index rewritten, when the cards are next asked for.
    if (!allKnown)
        return std::nullopt;
    const std::vector<QByteArray> digests = storedItemDigests(texts);
    ProjectIndexEntries entries;
    entries.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const Verdict &verdict = knownTexts().at(texts[i].constData()).verdict;
        entries.emplace_back(digests[i], ProjectIndexEntry{verdict.readable, verdict.summary});
    }
    return entries;
}

// The stored texts of `items`, those without one made from their project,
// and what reading the new ones would find.
std::vector<QByteArray> textsToStore(std::vector<StaticFunctionComposer::StoredItem> &items,
                                     std::vector<std::optional<Verdict>> &written)
{
    std::vector<QByteArray> texts;
    texts.reserve(items.size());
    written.reserve(items.size());
    for (StaticFunctionComposer::StoredItem &item : items) {
        if (item.text.isEmpty() && item.project)
            item.text = QByteArray::fromStdString(kvjson::dumpCompact(item.project->toJson()));
        texts.push_back(item.text);
        // A text this run has not read yet came from the project beside it.
        written.push_back(!knownVerdict(item.text) && item.project ? verdictOf(*item.project) : std::nullopt);
    }
    return texts;
}

void logUnreadableItem(const QString &error, size_t at, size_t count)
{
    qWarning().noquote() << error;
    KvDataLog::start(KvDataLog::CodeLogError_ProjectItemUnreadable,
                     QStringLiteral("Eccezione ciclo listProjectJson from Json [_ciclo: ") + QString::number(at + 1)
                         + QLatin1Char('/') + QString::number(count) + QStringLiteral("]. Ecc ") + error
                         + QStringLiteral(" - stk: "),
                     kStaticFunctionComposerStoreSource, QStringLiteral("LoadAllProject"));
}

// The project LoadAllProject would give first for `folder` (the newest
// one, the first stored on the same day), read alone: opening a project
// reads no other. None when no readable item names the folder, or when
// reading the item does not find what was known of it.
std::optional<ProjectComposerModel> newestStoredProject(const std::vector<StaticFunctionComposer::StoredItem> &items,
                                                        const QString &folder, bool &disagreed,
                                                        std::optional<ProjectComposerModel> *copy)
{
    disagreed = false;
    const StaticFunctionComposer::StoredItem *chosen = nullptr;
    QDate chosenDate;
    for (const StaticFunctionComposer::StoredItem &item : items) {
        if (!item.readable || item.folder != folder)
            continue;
        const QDate date = StaticFunctionComposer::parseProjectDate(item.dataProject);
        if (!chosen || date > chosenDate) {
            chosen = &item;
            chosenDate = date;
        }
    }
    if (!chosen)
        return std::nullopt;
    std::optional<ProjectComposerModel> project;
    readOpenedItem(chosen->text, &project, copy);
    disagreed = !project || project->kvFolderProject != folder;
    if (disagreed && copy)
        copy->reset();
    return disagreed ? std::nullopt : std::move(project);
}

} // namespace

KvProjectSummaries::Summary KvProjectSummaries::Summary::of(const ProjectComposerModel &project)
{
    Summary summary;
    summary.name = project.projectName;
    summary.folder = project.kvFolderProject;
    summary.productDescription = project.product.description.value_or(QString());
    summary.date = project.dataProject;
    summary.completed = project.isCompleted != 0;
    summary.needsRescale = project.need_change_ratio.value_or(0) != 0;
    if (project.kvPhotoList && !project.kvPhotoList->empty()) {
        summary.hasPhotos = true;
        if (const KvPhotoPtr &first = project.kvPhotoList->front())
            summary.thumbnail = first->FullPath_TMB;
    }
    if (project.listPhotoComposerInPage) {
        const auto &elements = *project.listPhotoComposerInPage;
        summary.elementPhotoCount = qint64(elements.size());
        // Only the first three are looked at, however large the project.
        for (size_t i = 0; i < elements.size() && i < 3; ++i)
            summary.firstElementPhotos << (elements[i] ? elements[i]->kvPhoto.FullPath_ORIG : QString());
    }
    return summary;
}

Json KvProjectSummaries::Summary::toJson() const
{
    Json photos = Json::array();
    for (const QString &photo : firstElementPhotos)
        photos.push_back(kvjson::text(photo));
    Json out = Json::object();
    out["name"] = kvjson::text(name);
    out["folder"] = kvjson::text(folder);
    out["product"] = kvjson::text(productDescription);
    out["date"] = kvjson::text(date);
    out["completed"] = completed;
    out["needsRescale"] = needsRescale;
    out["hasPhotos"] = hasPhotos;
    out["thumbnail"] = kvjson::text(thumbnail);
    out["firstElementPhotos"] = std::move(photos);
    out["elementPhotoCount"] = elementPhotoCount;
    return out;
}

KvProjectSummaries::Summary KvProjectSummaries::Summary::fromJson(const Json &json)
{
    const JsonIn in(json);
    in.requireObject();
    Summary summary;
    summary.name = in.string("name");
    summary.folder = in.string("folder");
    summary.productDescription = in.string("product");
    summary.date = in.string("date");
    summary.completed = in.flag("completed", false);
    summary.needsRescale = in.flag("needsRescale", false);
    summary.hasPhotos = in.flag("hasPhotos", false);
    summary.thumbnail = in.string("thumbnail");
    summary.firstElementPhotos = in.stringList("firstElementPhotos");
    summary.elementPhotoCount = in.integer("elementPhotoCount", 0);
    return summary;
}

QCoro::Task<std::vector<KvProjectSummaries::Summary>> KvProjectSummaries::load()
{
    std::optional<std::vector<QByteArray>> texts;
    try {
        texts = projectStore()->itemTexts(QString::fromLatin1(kListKey));
    } catch (...) {
        throw KvError(QStringLiteral("Impossibile caricare i progetti"));
    }
    std::vector<KvProjectSummaries::Summary> out;
    if (!texts) {
        if (QFileInfo::exists(projectIndexPath()))
            QFile::remove(projectIndexPath());
        co_return out;
    }
    const size_t n = texts->size();
    size_t indexItems = 0;
    std::unordered_map<std::string, ProjectIndexEntry> index = readProjectIndex(indexItems);
    std::vector<std::pair<QByteArray, ProjectIndexEntry>> entries(n);
    std::vector<StoredProjectRead> unknown;
    std::vector<size_t> unknownAt;
    bool rewrite = indexItems != n;
    const std::vector<QByteArray> digests = storedItemDigests(*texts);
    for (size_t i = 0; i < n; ++i) {
        const QByteArray &text = (*texts)[i];
        entries[i].first = digests[i];
        const auto it = index.find(entries[i].first.toStdString());
        rewrite = rewrite || it == index.end();
        if (const Verdict *known = knownVerdict(text)) {
            entries[i].second = ProjectIndexEntry{known->readable, known->summary};
            continue;
        }
        if (it != index.end()) {
            entries[i].second = it->second;
            continue;
        }
        unknown.push_back(StoredProjectRead{text, {}, std::nullopt});
        unknownAt.push_back(i);
    }
    if (!unknown.empty()) {
        // Only what the index does not know is read, side by side and off
        // the UI thread.
        const auto readOne = [](StoredProjectRead &r) { r.verdict = readItem(r.text, nullptr); };
        QFuture<void> reading = QtConcurrent::map(projectReadPool(), unknown, readOne);
        co_await reading;
        for (size_t k = 0; k < unknown.size(); ++k)
            entries[unknownAt[k]].second = ProjectIndexEntry{unknown[k].verdict.readable, unknown[k].verdict.summary};
    }
    if (rewrite)
        writeProjectIndex(entries);

    std::vector<std::pair<QDate, KvProjectSummaries::Summary>> dated;
    dated.reserve(n);
    for (auto &item : entries)
        if (item.second.readable)
            dated.emplace_back(StaticFunctionComposer::parseProjectDate(item.second.summary.date),
                               std::move(item.second.summary));
    // As LoadAllProject: newest first, the same day in stored order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    out.reserve(dated.size());
    for (auto &d : dated)
        out.push_back(std::move(d.second));
    co_return out;
}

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
    projectStore()->setItemTexts(QString::fromLatin1(kListKey), texts);
    // The cards index follows the list it was written with.
    std::vector<StoredProjectRead> read(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        read[i].text = texts[i];
    QtConcurrent::blockingMap(projectReadPool(), read,
                              [](StoredProjectRead &r) { r.verdict = readItem(r.text, nullptr); });
    std::vector<std::optional<Verdict>> verdicts;
    verdicts.reserve(read.size());
    for (StoredProjectRead &r : read)
        verdicts.emplace_back(std::move(r.verdict));
    if (const std::optional<ProjectIndexEntries> index = rememberStoredTexts(texts, std::move(verdicts)))
        writeProjectIndex(*index);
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
    const size_t n = texts->size();
    items.reserve(n);
    // What earlier reads found of the same texts is not read again, unless
    // the projects themselves are asked for.
    std::vector<std::optional<Verdict>> verdicts(n);
    std::vector<StoredProjectRead> read;
    std::vector<size_t> readAt;
    for (size_t i = 0; i < n; ++i) {
        if (!withProjects)
            if (const Verdict *known = knownVerdict((*texts)[i])) {
                verdicts[i] = *known;
                continue;
            }
        read.push_back(StoredProjectRead{(*texts)[i], {}, std::nullopt});
        readAt.push_back(i);
    }
    // Reading whole projects is the long part of listing them: the items are
    // read side by side on the store's threads. Nothing else touches them
    // meanwhile (each holds its own copy of its text), and what was found is
    // taken in order here.
    const auto readOne = [withProjects](StoredProjectRead &r) {
        r.verdict = readItem(r.text, withProjects ? &r.project : nullptr);
    };
    if (offThread && !read.empty()) {
        QFuture<void> reading = QtConcurrent::map(projectReadPool(), read, readOne);
        co_await reading;
    } else if (read.size() == 1) {
        readOne(read.front());
    } else if (!read.empty()) {
        QtConcurrent::blockingMap(projectReadPool(), read, readOne);
    }
    for (size_t k = 0; k < read.size(); ++k)
        verdicts[readAt[k]] = std::move(read[k].verdict);
    std::unordered_map<const char *, KnownText> stillKnown;
    for (size_t i = 0; i < n; ++i) {
        StoredItem item;
        item.text = std::move((*texts)[i]);
        const Verdict &verdict = *verdicts[i];
        item.readable = verdict.readable;
        item.folder = verdict.folder;
        item.dataProject = verdict.dataProject;
        item.orderedCount = verdict.orderedCount;
        if (!verdict.readable)
            logUnreadableItem(verdict.error, i, n);
        stillKnown[item.text.constData()] = KnownText{item.text, verdict};
        items.push_back(std::move(item));
    }
    for (size_t k = 0; k < read.size(); ++k)
        items[readAt[k]].project = std::move(read[k].project);
    // Only the texts the store holds now stay known.
    knownTexts() = std::move(stillKnown);
    co_return items;
}

QCoro::Task<> StaticFunctionComposer::writeStoredItems(std::vector<StoredItem> items)
{
    // Items keep the text they were read with; only new or replaced projects
    // (without a text) are written out again.
    std::vector<std::optional<Verdict>> written;
    const std::vector<QByteArray> texts = textsToStore(items, written);
    projectStore()->setItemTexts(QString::fromLatin1(kListKey), texts);
    if (const std::optional<ProjectIndexEntries> index = rememberStoredTexts(texts, std::move(written)))
        writeProjectIndex(*index);
    co_return;
}

QCoro::Task<> StaticFunctionComposer::writeStoredItemsOffThread(std::vector<StoredItem> items)
{
    std::vector<std::optional<Verdict>> written;
    const std::vector<QByteArray> texts = textsToStore(items, written);
    // Held until the write landed: the store outlives the caller's turn.
    const std::shared_ptr<KvKeyValueStore> store = projectStore();
    QCoro::Task<> writing = store->setItemTextsOffThread(QString::fromLatin1(kListKey), texts);
    // What is known of the texts follows the list in memory, which changed
    // at once.
    std::optional<ProjectIndexEntries> index = rememberStoredTexts(texts, std::move(written));
    co_await std::move(writing);
    if (!index)
        co_return;
    // Only time is lost when the index lands late or not at all.
    std::function<void()> writeIndex = [entries = std::move(*index)] { writeProjectIndex(entries); };
    QFuture<void> indexWritten = QtConcurrent::run(projectReadPool(), std::move(writeIndex));
    co_await indexWritten;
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

namespace {

// What opening a stored project completes: a photo element's unfiltered
// thumbnails and its photo's name each other where one is missing, and the
// product names no cart line.
void completeOpened(ProjectComposerModel &project)
{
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
    project.product.guidParentInPreOrder.clear();
}

// LoadProject's reading; with `withCopy`, the project as read a second time
// (from the same text) beside it, in `asStored`.
QCoro::Task<std::optional<StaticFunctionComposer::OpenedProject>> readStoredProject(QString folderName, bool withCopy)
{
    const std::vector<StaticFunctionComposer::StoredItem> items =
        co_await StaticFunctionComposer::loadStoredItems(false);
    bool disagreed = false;
    std::optional<ProjectComposerModel> copy;
    std::optional<ProjectComposerModel> found =
        newestStoredProject(items, folderName, disagreed, withCopy ? &copy : nullptr);
    if (disagreed) {
        // Never expected; the whole list decides then.
        std::vector<ProjectComposerModel> all = co_await StaticFunctionComposer::LoadAllProject();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const ProjectComposerModel &p) { return p.kvFolderProject == folderName; });
        if (it != all.end()) {
            found = std::move(*it);
            if (withCopy)
                copy = found->clone();
        }
    }
    if (!found || (withCopy && !copy))
        co_return std::nullopt;
    StaticFunctionComposer::OpenedProject opened;
    opened.project = std::move(*found);
    completeOpened(opened.project);
    if (copy) {
        opened.asStored = std::move(*copy);
        completeOpened(opened.asStored);
    }
    co_return opened;
}

} // namespace

QCoro::Task<std::optional<ProjectComposerModel>> StaticFunctionComposer::LoadProject(QString folderName)
{
    try {
        std::optional<OpenedProject> opened = co_await readStoredProject(folderName, false);
        std::optional<ProjectComposerModel> project;
        if (opened)
            project = std::move(opened->project);
        co_return project;
    } catch (...) {
        qWarning().noquote() << "LoadProject:" << kvCurrentErrorText();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<StaticFunctionComposer::OpenedProject>>
StaticFunctionComposer::OpenProject(QString folderName)
{
    std::optional<OpenedProject> opened;
    try {
        opened = co_await readStoredProject(folderName, true);
    } catch (...) {
        qWarning().noquote() << "OpenProject:" << kvCurrentErrorText();
        co_return std::nullopt;
    }
    if (!opened || !opened->project.kvFolderProject.isEmpty())
        co_return opened;
    // Without a folder, nothing of it could be previewed or ordered, and its
    // photos would land where no project names them.
    const QString path = co_await AppLocalStorage::createFolderProject();
    const QString folder = AppLocalStorage::getFolderProjectName(path);
    bool stored = false;
    if (!folder.isEmpty()) {
        QCoro::Task<bool> storing = storeUnderFolder(folder);
        stored = co_await std::move(storing);
    }
    if (stored) {
        opened->project.kvFolderProject = folder;
        opened->asStored.kvFolderProject = folder;
    }
    co_return opened;
}
