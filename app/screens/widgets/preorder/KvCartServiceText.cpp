#include "screens/widgets/preorder/KvCartServiceText.h"

#include "composer/models/ComposerJson.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Below this many items a line is written on the calling thread: handing
// out the work would cost more than it saves.
constexpr size_t kCartTextParallelFrom = 64;

// The texts' own workers: a write waits for them, so they must not queue
// behind long work (pictures being decoded) on the global pool.
QThreadPool *cartTextPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return &pool;
}

// The items of one list, each written (and, for a copy, first read back)
// by a task of its own. A failure stays with its item and is thrown again
// in the order of the items, as the single-threaded writer meets it.
struct CartTextJobs {
    std::vector<std::function<void()>> tasks;
    std::vector<std::exception_ptr> failures;

    void run()
    {
        failures.assign(tasks.size(), nullptr);
        const auto one = [this](size_t i) {
            try {
                tasks[i]();
            } catch (...) {
                failures[i] = std::current_exception();
            }
        };
        std::vector<size_t> places(tasks.size());
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = i;
        if (tasks.size() >= kCartTextParallelFrom)
            QtConcurrent::blockingMap(cartTextPool(), places, [&one](size_t &i) { one(i); });
        else
            std::for_each(places.begin(), places.end(), one);
        for (const std::exception_ptr &failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    }
};

// One list of a record: its items' texts (and copies), spliced in under `key`.
template <class T> struct CartTextList {
    const char *key;
    std::vector<std::string> texts;
    std::vector<std::shared_ptr<T>> copies;

    void add(CartTextJobs &jobs, const std::shared_ptr<std::vector<std::shared_ptr<T>>> &items, bool copy,
             const QString &emptyProblem)
    {
        const size_t n = items ? items->size() : 0;
        texts.assign(n, std::string());
        copies.assign(copy ? n : 0, nullptr);
        for (size_t i = 0; i < n; ++i) {
            std::shared_ptr<T> item = (*items)[i];
            if (!item)
                throw KvJsonError(QString::fromUtf8(key), emptyProblem);
            if (copy) {
                jobs.tasks.push_back([this, i, item] {
                    copies[i] = std::make_shared<T>(T::fromJson(item->toJson()));
                    kvjson::dumpCompactInto(copies[i]->toJson(), texts[i]);
                });
            } else {
                jobs.tasks.push_back([this, i, item] { kvjson::dumpCompactInto(item->toJson(), texts[i]); });
            }
        }
    }

    QByteArray joined() const
    {
        qsizetype size = 2;
        for (const std::string &t : texts)
            size += qsizetype(t.size()) + 1;
        QByteArray out;
        out.reserve(size);
        out += '[';
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ',';
            out.append(texts[i].data(), qsizetype(texts[i].size()));
        }
        out += ']';
        return out;
    }
};

const QString kCartEmptyEntry = QStringLiteral("an empty entry cannot be written");
const QString kCartEmptyPhoto = QStringLiteral("an empty photo cannot be written");

// The compact text of `json` with the values of the members named in
// `spliced` replaced by the given texts; empty when one of those members is
// missing or not the stand-in (null or an empty list) the caller put there.
QByteArray cartSplicedText(const Json &json, const std::map<std::string, const QByteArray *> &spliced)
{
    qsizetype size = 4096;
    for (const auto &[key, text] : spliced)
        size += text->size();
    QByteArray out;
    out.reserve(size);
    out += '{';
    size_t found = 0;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it != json.begin())
            out += ',';
        out += QByteArray::fromStdString(kvjson::dumpCompact(Json(it.key())));
        out += ':';
        const auto replaced = spliced.find(it.key());
        if (replaced == spliced.end()) {
            out += QByteArray::fromStdString(kvjson::dumpCompact(it.value()));
            continue;
        }
        if (!it.value().is_null() && !(it.value().is_array() && it.value().empty()))
            return QByteArray();
        ++found;
        out += *replaced->second;
    }
    out += '}';
    return found == spliced.size() ? out : QByteArray();
}

// A project's six lists, written (or copied and written) item by item.
struct CartProjectLists {
    CartTextList<ComposerPageModel> fullPages{"listFullPagesComposer", {}, {}};
    CartTextList<ComposerPageModel> pages{"listPagesComposer", {}, {}};
    CartTextList<KvPhotoComposer> photos{"listPhotoComposerInPage", {}, {}};
    CartTextList<KvTextComposer> texts{"listTextComposerInPage", {}, {}};
    CartTextList<KvClipartComposer> cliparts{"listKvClipartComposerInPage", {}, {}};
    CartTextList<KvPhoto> tray{"kvPhotoList", {}, {}};
    QByteArray joined[6];

    // Adds the items' tasks in the order toJson() writes the lists.
    void add(CartTextJobs &jobs, const ProjectComposerModel &project, bool copy)
    {
        fullPages.add(jobs, project.listFullPagesComposer, copy, kCartEmptyEntry);
        pages.add(jobs, project.listPagesComposer, copy, kCartEmptyEntry);
        photos.add(jobs, project.listPhotoComposerInPage, copy, kCartEmptyEntry);
        texts.add(jobs, project.listTextComposerInPage, copy, kCartEmptyEntry);
        cliparts.add(jobs, project.listKvClipartComposerInPage, copy, kCartEmptyEntry);
        tray.add(jobs, project.kvPhotoList, copy, kCartEmptyPhoto);
    }

    // `project` without its lists: the rest is written as usual.
    static ProjectComposerModel frameOf(const ProjectComposerModel &project)
    {
        ProjectComposerModel frame = project;
        frame.listFullPagesComposer = std::make_shared<ComposerPageList>();
        frame.listPagesComposer = std::make_shared<ComposerPageList>();
        frame.listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
        frame.listTextComposerInPage = std::make_shared<KvTextComposerList>();
        frame.listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
        frame.kvPhotoList = std::make_shared<KvPhotoList>();
        return frame;
    }

    std::map<std::string, const QByteArray *> splices()
    {
        joined[0] = fullPages.joined();
        joined[1] = pages.joined();
        joined[2] = photos.joined();
        joined[3] = texts.joined();
        joined[4] = cliparts.joined();
        joined[5] = tray.joined();
        return {{fullPages.key, &joined[0]}, {pages.key, &joined[1]}, {photos.key, &joined[2]},
                {texts.key, &joined[3]},     {cliparts.key, &joined[4]}, {tray.key, &joined[5]}};
    }
};

} // namespace

namespace KvCartServiceText {

ProjectCopy copyWithText(const ProjectComposerModel &project, const KvPhotoListPtr &photos)
{
    // The members other than the lists go through their JSON form as clone()
    // takes them; the lists' items each on their own.
    const ProjectComposerModel frame = CartProjectLists::frameOf(project);
    auto copy = std::make_shared<ProjectComposerModel>(ProjectComposerModel::fromJson(frame.toJson()));
    CartProjectLists lists;
    CartTextList<KvPhoto> photoTexts{"kvPhotoList", {}, {}};
    CartTextJobs jobs;
    lists.add(jobs, project, true);
    if (photos)
        photoTexts.add(jobs, photos, false, kCartEmptyPhoto);
    jobs.run();
    const Json json = copy->toJson();
    *copy->listFullPagesComposer = std::move(lists.fullPages.copies);
    *copy->listPagesComposer = std::move(lists.pages.copies);
    *copy->listPhotoComposerInPage = std::move(lists.photos.copies);
    *copy->listTextComposerInPage = std::move(lists.texts.copies);
    *copy->listKvClipartComposerInPage = std::move(lists.cliparts.copies);
    *copy->kvPhotoList = std::move(lists.tray.copies);
    QByteArray text = cartSplicedText(json, lists.splices());
    if (text.isEmpty())
        text = QByteArray::fromStdString(kvjson::dumpCompact(copy->toJson()));
    return ProjectCopy{std::move(copy), std::move(text), photos ? photoTexts.joined() : QByteArray()};
}

QByteArray projectText(const ProjectComposerModel &project)
{
    CartProjectLists lists;
    CartTextJobs jobs;
    lists.add(jobs, project, false);
    const Json json = CartProjectLists::frameOf(project).toJson();
    jobs.run();
    QByteArray text = cartSplicedText(json, lists.splices());
    return text.isEmpty() ? QByteArray::fromStdString(kvjson::dumpCompact(project.toJson())) : text;
}

QByteArray photosText(const KvPhotoList &photos)
{
    CartTextList<KvPhoto> list{"kvPhotoList", {}, {}};
    CartTextJobs jobs;
    list.add(jobs, std::make_shared<KvPhotoList>(photos), false, kCartEmptyPhoto);
    jobs.run();
    return list.joined();
}

QByteArray lineText(const ModelItemPreOrder &line, const QByteArray *projectText, const QByteArray *photosText)
{
    const bool withPhotos = line.kv_photos && !line.kv_photos->empty();
    if (!line.project_composer_model && !withPhotos)
        return QByteArray::fromStdString(kvjson::dumpCompact(line.toJson()));
    // The line without its project and photos ("null" both), the two made
    // side by side on the pool and spliced in.
    ModelItemPreOrder frame = line;
    frame.kv_photos = std::make_shared<KvPhotoList>();
    frame.project_composer_model = nullptr;
    const Json json = frame.toJson();
    CartProjectLists lists;
    CartTextList<KvPhoto> photos{"kvPhotoList", {}, {}};
    CartTextJobs jobs;
    const bool makeProject = line.project_composer_model && !projectText;
    const bool makePhotos = withPhotos && !photosText;
    std::optional<Json> projectJson;
    if (makePhotos)
        photos.add(jobs, line.kv_photos, false, kCartEmptyPhoto);
    if (makeProject) {
        lists.add(jobs, *line.project_composer_model, false);
        projectJson = CartProjectLists::frameOf(*line.project_composer_model).toJson();
    }
    jobs.run();
    QByteArray madeProject;
    QByteArray madePhotos;
    if (makeProject) {
        madeProject = cartSplicedText(*projectJson, lists.splices());
        if (madeProject.isEmpty())
            madeProject = QByteArray::fromStdString(kvjson::dumpCompact(line.project_composer_model->toJson()));
        projectText = &madeProject;
    }
    if (makePhotos) {
        madePhotos = photos.joined();
        photosText = &madePhotos;
    }
    std::map<std::string, const QByteArray *> spliced;
    if (line.project_composer_model)
        spliced["project_composer_model"] = projectText;
    if (withPhotos)
        spliced["kv_photos"] = photosText;
    QByteArray text = cartSplicedText(json, spliced);
    return text.isEmpty() ? QByteArray::fromStdString(kvjson::dumpCompact(line.toJson())) : text;
}

} // namespace KvCartServiceText
