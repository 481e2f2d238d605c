#include "screens/widgets/preorder/KvCartService.h"

#include "screens/widgets/preorder/KvCartServiceText.h"

#include "composer/KvLineCopies.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "config/ConstantsKv.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvCartAside.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/KvPrintRules.h"
#include "utils/KvWritesInFlight.h"

#include "config/KvSettings.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

const QString KvCartService::unreadableTitle = QStringLiteral("Impossibile caricare il carrello.");

namespace {

const QString kLogSource = QStringLiteral("PreOrderScreen");

KvCartService *&slot()
{
    static KvCartService *service = nullptr;
    return service;
}

QString unreadableText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("Un prodotto salvato nel carrello non si può leggere: è stato messo da parte, "
                              "gli altri prodotti restano nel carrello.");
    return QString::number(count)
        + QStringLiteral(" prodotti salvati nel carrello non si possono leggere: sono stati messi da parte, "
                         "gli altri prodotti restano nel carrello.");
}

// Keeps a stored cart that could not be read whole, so what it held can
// still be recovered: every distinct value is kept once.
QCoro::Task<bool> setAside(Json raw)
{
    try {
        std::optional<Json> kept =
            co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrderAside);
        Json list = kept && kept->is_array() ? *kept : Json::array();
        if (kept && !kept->is_null() && !kept->is_array())
            list.push_back(*kept);
        for (const Json &item : list)
            if (item == raw)
                co_return true;
        list.push_back(std::move(raw));
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrderAside, list);
        co_return true;
    } catch (...) {
        qWarning().noquote() << "cart: cannot set the unreadable cart aside:" << kvCurrentErrorText();
        co_return false;
    }
}

enum class PhotoPlace { List, Tray, Element };

// Every copy of a photo a line holds: its photo list, its project's tray and
// its project's photo elements.
template <class Visit> void visitPhotos(ModelItemPreOrder &line, Visit visit)
{
    if (line.kv_photos)
        for (const auto &photo : *line.kv_photos)
            if (photo)
                visit(PhotoPlace::List, *photo);
    if (const auto &project = line.project_composer_model) {
        if (project->kvPhotoList)
            for (const auto &photo : *project->kvPhotoList)
                if (photo)
                    visit(PhotoPlace::Tray, *photo);
        if (project->listPhotoComposerInPage)
            for (const auto &element : *project->listPhotoComposerInPage)
                if (element)
                    visit(PhotoPlace::Element, element->kvPhoto);
    }
}

// The archives the lines name, their accessory lines' included; with
// `booksOnly` those of lines with a project alone (the only ones the cart
// makes copies for).
QStringList cartArchives(const KvCartService::Cart &cart, bool booksOnly)
{
    QStringList out;
    const auto add = [&out, booksOnly](const ModelItemPreOrder &line) {
        if (!booksOnly || line.project_composer_model)
            out << KvLineCopies::archivesOf(line);
    };
    for (const ModelItemPreOrderPtr &line : cart) {
        if (!line)
            continue;
        add(*line);
        if (line->items_child_order)
            for (const ModelItemPreOrderPtr &child : *line->items_child_order)
                if (child)
                    add(*child);
    }
    return out;
}

// Whether the stored cart is known whole: every line read, nothing set
// aside, the store file not moved aside. Until it is, a copy may still be
// named by what could not be read, and none goes.
QCoro::Task<bool> cartReadWhole(bool linesReadWhole)
{
    if (!linesReadWhole || !AppLocalStorage::folderDeletionAllowed())
        co_return false;
    try {
        const std::optional<Json> aside =
            co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrderAside);
        co_return !aside || aside->is_null() || (aside->is_array() && aside->empty());
    } catch (...) {
        co_return false;
    }
}

// Removes the copies of `gone` that nothing of `named` lies in, on a
// worker: the cart's turn waits for it, so no line can name one meanwhile.
QCoro::Task<> removeLineCopies(QStringList gone, QStringList named, std::optional<QString> project)
{
    const QString root = ConstantsKv::PathDocumentsStorage;
    if (root.isEmpty())
        co_return;
    QFuture<QStringList> removing = QtConcurrent::run([root, gone, named, project] {
        return project ? KvLineCopies::removeUnnamedOf(root, *project, named)
                       : KvLineCopies::removeUnnamed(root, gone, named);
    });
    const QStringList errors = co_await removing;
    for (const QString &error : errors)
        qWarning().noquote() << "cart: a line's copy was not removed:" << error;
}

KvCartService::Touches cartNoLines()
{
    return [](const KvCartService::Cart &) { return std::vector<size_t>{}; };
}

// The top-level line holding the line `lineId` (itself or its parent).
KvCartService::Touches cartLineOf(const QString &lineId)
{
    return [lineId](const KvCartService::Cart &cart) {
        const auto place = KvCartRules::find(cart, lineId);
        return place ? std::vector<size_t>{size_t(place->top)} : std::vector<size_t>{};
    };
}

// Sets the upload marks of `state` on the line's photos; `changed` (when
// given) receives only the marks that differed. True when anything changed.
bool applyUploadMarks(ModelItemPreOrder &line, const KvCartService::UploadState &state,
                      KvCartService::UploadState *changed)
{
    bool any = false;
    visitPhotos(line, [&](PhotoPlace place, KvPhoto &photo) {
        const QHash<QString, KvCartService::UploadMark> &marks = place == PhotoPlace::List ? state.photos
            : place == PhotoPlace::Tray                                                    ? state.tray
                                                                                           : state.elements;
        if (marks.isEmpty())
            return;
        const QString key = KvCartService::uploadKey(photo);
        const auto it = marks.constFind(key);
        if (it == marks.constEnd())
            return;
        if (photo.photo_id == it->photoId && photo.in_Error == it->inError && photo.info_LastError == it->lastError)
            return;
        photo.photo_id = it->photoId;
        photo.in_Error = it->inError;
        photo.info_LastError = it->lastError;
        any = true;
        if (changed)
            (place == PhotoPlace::List       ? changed->photos
                 : place == PhotoPlace::Tray ? changed->tray
                                             : changed->elements)
                .insert(key, *it);
    });
    if (state.converted) {
        if (!line.kv_photos)
            line.kv_photos = std::make_shared<KvPhotoList>();
        auto &photos = *line.kv_photos;
        photos.erase(std::remove_if(photos.begin(), photos.end(),
                                    [](const KvPhotoPtr &p) { return p && KvCartService::isConvertedPhoto(*p); }),
                     photos.end());
        photos.push_back(std::make_shared<KvPhoto>(state.converted->clone()));
        any = true;
        if (changed)
            changed->converted = state.converted;
    }
    return any;
}

bool sameCartTexts(const std::vector<QByteArray> &a, const std::vector<QByteArray> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].constData() != b[i].constData() && a[i] != b[i])
            return false;
    return true;
}

// --- the upload journal -------------------------------------------------------
// One record per line of text: the MD5 of the record's JSON in hex, a space,
// the JSON, a newline. A record cut short by a crash fails its digest and is
// skipped; the next record starts on a line of its own. Each record names
// the stored cart it was made on (the digest of its item texts): once the
// cart is stored anew (the journal folded in, or the list written by anyone
// else) the records left over from before no longer apply, so a crash
// between the write of the store and the removal of the journal applies
// nothing twice.

// The digest of the stored cart's item texts; the last one is kept, as the
// upload asks for it after every photo while the store stays the same.
QByteArray cartTextsDigest(const std::vector<QByteArray> &texts)
{
    static std::vector<QByteArray> lastTexts;
    static QByteArray lastDigest;
    if (!lastDigest.isEmpty() && sameCartTexts(texts, lastTexts)) {
        // Equal texts in other buffers: keep these, so the next look
        // compares buffers, not bytes.
        lastTexts = texts;
        return lastDigest;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QByteArray &text : texts) {
        hash.addData(QByteArray::number(text.size()) + ':');
        hash.addData(text);
    }
    lastTexts = texts;
    lastDigest = hash.result().toHex();
    return lastDigest;
}

QByteArray storedCartDigest()
{
    try {
        const std::optional<std::vector<QByteArray>> texts = AppLocalStorage::listPreOrderTexts();
        return cartTextsDigest(texts ? *texts : std::vector<QByteArray>{});
    } catch (...) {
        return QByteArray();
    }
}

Json uploadMarksJson(const QHash<QString, KvCartService::UploadMark> &marks)
{
    Json out = Json::array();
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it)
        out.push_back(Json::array({it.key().toStdString(), it->photoId, it->inError, it->lastError.toStdString()}));
    return out;
}

QHash<QString, KvCartService::UploadMark> uploadMarksFrom(const Json &json)
{
    QHash<QString, KvCartService::UploadMark> marks;
    if (!json.is_array())
        return marks;
    for (const Json &mark : json)
        if (mark.is_array() && mark.size() == 4 && mark[0].is_string() && mark[1].is_number_integer()
            && mark[2].is_number_integer() && mark[3].is_string())
            marks.insert(kvjson::toQString(mark[0]),
                         {mark[1].get<qint64>(), mark[2].get<qint64>(), kvjson::toQString(mark[3])});
    return marks;
}

QByteArray uploadJournalRecord(const QByteArray &base, const QString &lineId, const KvCartService::UploadState &state)
{
    Json record = Json::object();
    record["base"] = base.toStdString();
    record["line"] = lineId.toStdString();
    record["photos"] = uploadMarksJson(state.photos);
    record["tray"] = uploadMarksJson(state.tray);
    record["elements"] = uploadMarksJson(state.elements);
    if (state.converted)
        record["converted"] = state.converted->toJson();
    const QByteArray text = QByteArray::fromStdString(kvjson::dumpCompact(record));
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex() + ' ' + text + '\n';
}

struct UploadJournalEntry {
    QString lineId;
    KvCartService::UploadState state;
};

// The whole records of the journal made on the cart stored now, in the
// order they were appended.
std::vector<UploadJournalEntry> readUploadJournal()
{
    std::vector<UploadJournalEntry> entries;
    QFile file(KvCartService::uploadJournalPath());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const std::string base = storedCartDigest().toStdString();
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // cut short: never completed
        const QByteArray line = all.mid(start, end - start);
        start = end + 1;
        if (line.size() < 34 || line[32] != ' ')
            continue;
        const QByteArray text = line.mid(33);
        if (QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex() != line.left(32))
            continue;
        try {
            const Json record = kvjson::parse(text);
            if (!record.is_object() || !record.contains("line") || !record["line"].is_string()
                || record.value("base", Json()) != Json(base))
                continue;
            UploadJournalEntry entry;
            entry.lineId = kvjson::toQString(record["line"]);
            entry.state.photos = uploadMarksFrom(record.value("photos", Json()));
            entry.state.tray = uploadMarksFrom(record.value("tray", Json()));
            entry.state.elements = uploadMarksFrom(record.value("elements", Json()));
            if (record.contains("converted"))
                entry.state.converted = KvPhoto::fromJson(record["converted"]);
            entries.push_back(std::move(entry));
        } catch (...) {
            qWarning().noquote() << "cart: an upload journal record cannot be read:" << kvCurrentErrorText();
        }
    }
    return entries;
}

// Appends one record and waits until it is on the disk.
bool appendUploadJournal(const QByteArray &record, QString *error)
{
    const QString path = KvCartService::uploadJournalPath();
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        *error = file.errorString();
        return false;
    }
    QByteArray out;
    // A record cut by a crash must not swallow this one.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != QByteArrayLiteral("\n"))
        out += '\n';
    out += record;
    if (file.write(out) != out.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        *error = QStringLiteral("fsync: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!existed) {
        // The new file's name must survive a crash as well as its bytes.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
#else
    Q_UNUSED(existed);
#endif
    return true;
}

// The places of the photos in a stored line's text ("kv_photos"), or none
// when the text does not split so, or not surely as the reader read it.
std::optional<std::vector<kvjson::Span>> cartLinePhotoSpans(const QByteArray &bytes)
{
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    const auto members = KvCartServiceText::members(text, {0, text.size()});
    if (!members)
        return std::nullopt;
    return KvCartServiceText::memberItems(text, *members, "\"kv_photos\"");
}

} // namespace

struct KvCartService::UploadIndex {
    ModelItemPreOrderPtr line;
    QHash<QString, std::vector<KvPhoto *>> photos;
    QHash<QString, std::vector<KvPhoto *>> tray;
    QHash<QString, std::vector<KvPhoto *>> elements;
};

struct KvCartService::WrittenLine {
    ModelItemPreOrderPtr line;
    QByteArray text;
    // Where each photo's text sits in `text`, in the order of its photos.
    std::vector<std::pair<qsizetype, qsizetype>> photoSpans;
};

// The held lines by identifier and the held photos' texts by photo
// identifier, each made at most once per write, the first time a changed
// line needs it: every changed line of that write looks its held line and
// its photos up in them. The held lines and texts do not change until the
// write has ended, so the keys are views of their own identifiers.
struct KvCartService::HeldIndex {
    const Cart &lines;
    const QHash<const KvPhoto *, PhotoText> &texts;
    QHash<QStringView, const ModelItemPreOrder *> lineTable;
    QHash<QStringView, const PhotoText *> textTable;
    bool linesMade = false;
    bool textsMade = false;

    // As KvCartRules::find: the first top-level line or accessory line of
    // that identifier, none for the empty one.
    const ModelItemPreOrder *line(const ModelItemPreOrder &of)
    {
        if (!of.guidInPreOrder || of.guidInPreOrder->isEmpty())
            return nullptr;
        if (!linesMade) {
            linesMade = true;
            lineTable.reserve(qsizetype(lines.size()));
            const auto add = [this](const ModelItemPreOrderPtr &held) {
                if (!held || !held->guidInPreOrder || held->guidInPreOrder->isEmpty())
                    return;
                const QStringView id(*held->guidInPreOrder);
                if (!lineTable.contains(id))
                    lineTable.insert(id, held.get());
            };
            for (const ModelItemPreOrderPtr &held : lines) {
                add(held);
                if (held && held->items_child_order)
                    for (const ModelItemPreOrderPtr &child : *held->items_child_order)
                        add(child);
            }
        }
        return lineTable.value(QStringView(*of.guidInPreOrder), nullptr);
    }

    const PhotoText *photoText(const QString &guid)
    {
        if (!textsMade) {
            textsMade = true;
            textTable.reserve(texts.size());
            for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
                textTable.insert(QStringView(it->photo->Photo_Guid), &*it);
        }
        return textTable.value(QStringView(guid), nullptr);
    }
};

QString KvCartService::uploadJournalPath()
{
    return QDir(KvSettings::current().documentsPath()).filePath(QStringLiteral("kelvora_cart_upload_journal"));
}

// One waiting operation: its timer fires when the operation's turn comes.
class KvCartService::Turn : public QTimer { };

struct KvCartService::TurnGuard {
    KvCartService *service;
    quint64 generation;
    ~TurnGuard()
    {
        if (service->m_generation == generation)
            service->release();
    }
};

KvCartService &KvCartService::instance()
{
    if (!slot())
        slot() = new KvCartService();
    return *slot();
}

void KvCartService::resetForTests()
{
    KvCartService &self = instance();
    self.m_lines.clear();
    self.forgetStored();
    self.m_madeCopies.clear();
    self.m_busy = false;
    self.m_waiting.clear();
    ++self.m_generation;
}

KvCartService::Lines KvCartService::flatLines() const
{
    Lines flat;
    for (const auto &line : m_lines) {
        if (!line)
            continue;
        flat.push_back(line);
        if (line->items_child_order)
            for (const auto &child : *line->items_child_order)
                if (child)
                    flat.push_back(child);
    }
    return flat;
}

QCoro::Task<> KvCartService::acquire()
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    auto turn = std::make_shared<Turn>();
    turn->setSingleShot(true);
    m_waiting.push_back(turn);
    co_await qCoro(turn.get(), &QTimer::timeout);
}

void KvCartService::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The next operation owns the turn from here; it resumes on the next
    // pass of the event loop.
    std::shared_ptr<Turn> next = m_waiting.front();
    m_waiting.pop_front();
    next->start(0);
}

void KvCartService::publish(Cart lines)
{
    m_lines.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    KvChanges::markDirty(KvChanges::Cart);
}

QCoro::Task<KvCartService::ReadResult> KvCartService::readStored()
{
    ReadResult result;
    std::optional<Json> raw;
    try {
        raw = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrder);
    } catch (...) {
        result.writable = false;
        result.messages << unreadableTitle + QLatin1Char(' ') + kvCurrentErrorText();
        co_return result;
    }
    if (!raw || raw->is_null())
        co_return result;
    if (!raw->is_array()) {
        result.unreadable = 1;
    } else {
        Cart readable;
        for (size_t i = 0; i < raw->size(); ++i) {
            try {
                readable.push_back(std::make_shared<ModelItemPreOrder>(ModelItemPreOrder::fromJson(
                    JsonIn((*raw)[i], QStringLiteral("listModelItemPreOrder[%1]").arg(i)))));
            } catch (...) {
                ++result.unreadable;
                qWarning().noquote() << "cart: line" << i << "cannot be read:" << kvCurrentErrorText();
            }
        }
        // An accessory line stored at the top level goes under its parent;
        // without the parent it stays a line of its own, never dropped.
        // Every line needs an identifier to be changed or deleted; one stored
        // without gets one now (kept at the next write).
        const auto identify = [&result](ModelItemPreOrder &l) {
            if (KvCartRules::idOf(l).isEmpty()) {
                l.guidInPreOrder = KvIds::uuidV1();
                result.repaired = true;
            }
        };
        for (auto &line : readable) {
            identify(*line);
            if (line->items_child_order)
                for (auto &child : *line->items_child_order)
                    if (child)
                        identify(*child);
        }
        result.asStored = result.unreadable == 0 && !result.repaired
            && std::none_of(readable.begin(), readable.end(),
                            [](const ModelItemPreOrderPtr &l) { return KvCartRules::isAccessory(*l); });
        for (auto &line : readable)
            if (!KvCartRules::isAccessory(*line))
                result.lines.push_back(line);
        for (auto &line : readable) {
            if (!KvCartRules::isAccessory(*line))
                continue;
            KvCartRules::Merged merged =
                KvCartRules::merge(std::move(result.lines), line, [] { return KvIds::uuidV1(); });
            result.lines = std::move(merged.cart);
            if (!merged.message.isEmpty() && !result.messages.contains(merged.message))
                result.messages << merged.message;
        }
        // Upload results not yet in the store: worth storing with the lines.
        for (const UploadJournalEntry &entry : readUploadJournal()) {
            const auto place = KvCartRules::find(result.lines, entry.lineId);
            if (place && applyUploadMarks(*KvCartRules::at(result.lines, *place), entry.state, nullptr)) {
                result.repaired = true;
                result.asStored = false;
            }
        }
    }
    if (result.unreadable > 0) {
        KvDataLog::start(KvDataLog::CodeLogError_StoreUnreadable,
                         QStringLiteral("Eccezione getListPreOrders. Ecc ") + unreadableText(result.unreadable)
                             + QStringLiteral(" - stk: "),
                         QStringLiteral("AppLocalstorage"), QStringLiteral("getListPreOrders"));
        result.messages << unreadableText(result.unreadable);
        result.writable = co_await setAside(*raw);
    }
    co_return result;
}

void KvCartService::forgetStored()
{
    m_storedTexts.reset();
    m_storedLines.clear();
    m_lineBytes.clear();
    m_bookTexts.clear();
    m_photoTexts.clear();
    m_photoTextLines.clear();
    m_uploadIndex.reset();
    m_storedKnown = false;
}

void KvCartService::learnPhotoTexts(const Cart &held)
{
    for (const ModelItemPreOrderPtr &line : held) {
        if (!line || line->project_composer_model || !line->kv_photos || line->kv_photos->empty()
            || m_photoTextLines.contains(line.get()))
            continue;
        const QByteArray bytes = m_lineBytes.value(line.get());
        if (bytes.isEmpty())
            continue;
        const auto spans = cartLinePhotoSpans(bytes);
        if (!spans || spans->size() != line->kv_photos->size())
            continue;
        for (size_t i = 0; i < spans->size(); ++i)
            if (const KvPhotoPtr &photo = (*line->kv_photos)[i])
                m_photoTexts.insert(photo.get(),
                                    PhotoText{photo, bytes, qsizetype((*spans)[i].begin),
                                              qsizetype((*spans)[i].end - (*spans)[i].begin)});
        m_photoTextLines.insert(line.get());
    }
}

void KvCartService::keepPhotoTexts(const Cart &stored, const std::vector<WrittenLine> &written)
{
    QHash<const KvPhoto *, PhotoText> kept;
    qsizetype keptSize = m_photoTexts.size();
    for (const WrittenLine &w : written)
        keptSize += qsizetype(w.photoSpans.size());
    kept.reserve(keptSize);
    QSet<const ModelItemPreOrder *> lines;
    lines.reserve(qsizetype(stored.size()));
    for (const WrittenLine &w : written) {
        if (w.photoSpans.empty() || !w.line->kv_photos || w.photoSpans.size() != w.line->kv_photos->size())
            continue;
        for (size_t i = 0; i < w.photoSpans.size(); ++i)
            if (const KvPhotoPtr &photo = (*w.line->kv_photos)[i])
                kept.insert(photo.get(), PhotoText{photo, w.text, w.photoSpans[i].first, w.photoSpans[i].second});
        lines.insert(w.line.get());
    }
    for (const ModelItemPreOrderPtr &line : stored) {
        if (!line || !m_photoTextLines.contains(line.get()) || lines.contains(line.get()))
            continue;
        bool whole = true;
        for (const KvPhotoPtr &photo : *line->kv_photos) {
            const auto it = photo ? m_photoTexts.constFind(photo.get()) : m_photoTexts.constEnd();
            if (it == m_photoTexts.constEnd()) {
                whole = false;
                continue;
            }
            kept.insert(photo.get(), *it);
        }
        if (whole)
            lines.insert(line.get());
    }
    m_photoTexts = std::move(kept);
    m_photoTextLines = std::move(lines);
}

QCoro::Task<KvCartService::ReadResult> KvCartService::readCurrent()
{
    std::optional<std::vector<QByteArray>> texts;
    bool listed = true;
    try {
        texts = AppLocalStorage::listPreOrderTexts();
    } catch (...) {
        listed = false;
    }
    if (listed && m_storedKnown && texts.has_value() == m_storedTexts.has_value()
        && (!texts || sameCartTexts(*texts, *m_storedTexts))) {
        ReadResult held;
        held.lines = m_storedLines;
        held.asStored = true;
        co_return held;
    }
    forgetStored();
    ReadResult read = co_await readStored();
    if (listed && read.asStored && read.writable && read.lines.size() == (texts ? texts->size() : 0)) {
        for (size_t i = 0; i < read.lines.size(); ++i)
            m_lineBytes.insert(read.lines[i].get(), (*texts)[i]);
        m_storedTexts = std::move(texts);
        m_storedLines = read.lines;
        m_storedKnown = true;
    }
    co_return read;
}

ModelItemPreOrderPtr KvCartService::copyOfLine(const ModelItemPreOrderPtr &line) const
{
    if (!line)
        return line;
    // A project is copied fastest from its stored text; anything else member
    // by member.
    const QByteArray bytes = line->project_composer_model ? m_lineBytes.value(line.get()) : QByteArray();
    if (bytes.isEmpty())
        return KvCartRules::copyOf(*line);
    const Json json = kvjson::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    return std::make_shared<ModelItemPreOrder>(ModelItemPreOrder::fromJson(JsonIn(json)));
}

QCoro::Task<bool> KvCartService::write(const Cart &cart, Outcome &outcome, const PreparedProject *prepared)
{
    // Lines the turn did not touch go back as the bytes they were read as;
    // only the others are written out anew.
    std::vector<QByteArray> texts;
    Cart stored;
    QHash<const ModelItemPreOrder *, QByteArray> bytes;
    std::vector<WrittenLine> written;
    // Sized once: a whole-cart change of thousands of lines must not pay for
    // rehashing and regrowing as it goes.
    texts.reserve(cart.size());
    stored.reserve(cart.size());
    bytes.reserve(qsizetype(cart.size()));
    std::optional<std::pair<const ModelItemPreOrder *, BookTexts>> copiedBook;
    try {
        bool photosKnown = false;
        HeldIndex held{m_storedLines, m_photoTexts, {}, {}, false, false};
        for (const ModelItemPreOrderPtr &line : cart) {
            if (!line || KvCartRules::isAccessory(*line))
                continue;
            QByteArray text = m_lineBytes.value(line.get());
            if (text.isEmpty()) {
                if (!photosKnown && !line->project_composer_model && line->kv_photos && !line->kv_photos->empty()) {
                    // A joined prints line holds the photos it had: their
                    // stored texts go back as they are.
                    learnPhotoTexts(m_storedLines);
                    photosKnown = true;
                }
                written.push_back(lineText(line, held, prepared));
                text = written.back().text;
                if (prepared && prepared->itemTexts && line->project_composer_model == prepared->project
                    && line->kv_photos == prepared->photos)
                    copiedBook.emplace(line.get(), BookTexts{text, prepared->itemTexts});
            }
            texts.push_back(text);
            stored.push_back(line);
            bytes.insert(line.get(), text);
        }
        std::vector<QByteArray> written = texts;
        co_await AppLocalStorage::setListPreOrderTexts(std::move(written));
        // The store holds what the journal said now.
        if (QFileInfo::exists(uploadJournalPath()) && !QFile::remove(uploadJournalPath()))
            qWarning().noquote() << "cart: the upload journal cannot be removed";
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "cart: cannot be stored:" << error;
        outcome.messages << QStringLiteral("Impossibile salvare il carrello: ") + error;
        forgetStored();
        co_return false;
    }
    m_storedTexts = std::move(texts);
    m_storedLines = std::move(stored);
    m_lineBytes = std::move(bytes);
    m_storedKnown = true;
    keepPhotoTexts(m_storedLines, written);
    keepBookTexts(std::move(copiedBook));
    co_return true;
}

ModelItemPreOrderPtr KvCartService::heldLineOf(const ModelItemPreOrder &line) const
{
    const auto place = KvCartRules::find(m_storedLines, KvCartRules::idOf(line));
    return place ? KvCartRules::at(m_storedLines, *place) : nullptr;
}

const KvCartService::PhotoText *KvCartService::heldText(const KvPhoto &photo, size_t place,
                                                        const KvPhotoList *heldPhotos, HeldIndex &held) const
{
    // A line held before keeps its photos in their places and adds the new
    // ones after them: a photo beyond its photos is new to the line.
    if (!heldPhotos)
        return held.photoText(photo.Photo_Guid);
    if (place >= heldPhotos->size())
        return nullptr;
    if (const KvPhoto *there = (*heldPhotos)[place].get(); there && there->Photo_Guid == photo.Photo_Guid)
        if (const auto it = m_photoTexts.constFind(there); it != m_photoTexts.constEnd())
            return &*it;
    return held.photoText(photo.Photo_Guid);
}

KvCartService::WrittenLine KvCartService::lineText(const ModelItemPreOrderPtr &line, HeldIndex &held,
                                                   const PreparedProject *prepared) const
{
    WrittenLine out;
    out.line = line;
    if (!line->kv_photos || line->kv_photos->empty() || line->project_composer_model) {
        // A book's project and photos are written item by item on the pool;
        // a project copied for this change brings its text along.
        const bool knownProject =
            prepared && line->project_composer_model && prepared->project.get() == line->project_composer_model.get();
        const bool knownPhotos = knownProject && prepared->photos == line->kv_photos;
        out.text = KvCartServiceText::lineText(*line, knownProject ? &prepared->text : nullptr,
                                               knownPhotos ? &prepared->photosText : nullptr);
        return out;
    }
    // The line's own members as usual, its photos one by one: a photo held
    // before goes back as its stored text, only the others are written out.
    ModelItemPreOrder frame = *line;
    frame.kv_photos = std::make_shared<KvPhotoList>();
    const Json json = frame.toJson();
    const KvPhotoList &photos = *line->kv_photos;
    // Each photo's stored text: its own when it was held before, else that
    // of a held photo it equals (an order sent again brings the photos the
    // line holds as new objects), else written anew. The new ones of a large
    // order are written side by side on the worker pool (each photo is this
    // line's own copy, read only).
    const ModelItemPreOrder *heldLine = held.line(*line);
    const KvPhotoList *heldPhotos = heldLine && heldLine->kv_photos ? heldLine->kv_photos.get() : nullptr;
    std::vector<const PhotoText *> known(photos.size(), nullptr);
    std::vector<std::pair<const KvPhoto *, std::string>> fresh;
    for (size_t i = 0; i < photos.size(); ++i) {
        const KvPhotoPtr &photo = photos[i];
        if (!photo)
            throw KvJsonError(QStringLiteral("kvPhotoList"), QStringLiteral("an empty photo cannot be written"));
        if (const auto it = m_photoTexts.constFind(photo.get()); it != m_photoTexts.constEnd()) {
            known[i] = &*it;
            continue;
        }
        const PhotoText *same = heldText(*photo, i, heldPhotos, held);
        if (same && KvCartRules::sameStoredPhoto(*same->photo, *photo))
            known[i] = same;
        else
            fresh.emplace_back(photo.get(), std::string());
    }
    const auto writeOne = [](std::pair<const KvPhoto *, std::string> &p) {
        p.second = kvjson::dumpCompact(p.first->toJson());
    };
    if (fresh.size() >= 256)
        QtConcurrent::blockingMap(fresh, writeOne);
    else
        std::for_each(fresh.begin(), fresh.end(), writeOne);
    size_t nextFresh = 0;
    QByteArray &text = out.text;
    text.reserve(qsizetype(photos.size()) * 600 + 4096);
    text += '{';
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it != json.begin())
            text += ',';
        text += QByteArray::fromStdString(kvjson::dumpCompact(Json(it.key())));
        text += ':';
        if (it.key() != "kv_photos") {
            text += QByteArray::fromStdString(kvjson::dumpCompact(it.value()));
            continue;
        }
        text += '[';
        out.photoSpans.reserve(photos.size());
        for (size_t i = 0; i < photos.size(); ++i) {
            if (i > 0)
                text += ',';
            const qsizetype begin = text.size();
            if (const PhotoText *held = known[i]) {
                text.append(held->lineBytes.constData() + held->begin, held->size);
            } else {
                const std::string &written = fresh[nextFresh++].second;
                text.append(written.data(), qsizetype(written.size()));
            }
            out.photoSpans.emplace_back(begin, text.size() - begin);
        }
        text += ']';
    }
    text += '}';
    return out;
}

bool KvCartService::journalChange(const Cart &cart, const QByteArray &record)
{
    if (record.isEmpty())
        return false;
    QString error;
    if (!appendUploadJournal(record, &error)) {
        // The store itself is written instead.
        qWarning().noquote() << "cart: the upload journal cannot be written:" << error;
        return false;
    }
    // The store's texts stay as they were; the lines held now carry the
    // change, and a line that changed is written out anew at the next write.
    // Lines changed in place have already dropped their bytes.
    if (cart == m_storedLines)
        return true;
    QHash<const ModelItemPreOrder *, QByteArray> bytes;
    bytes.reserve(qsizetype(cart.size()));
    for (const ModelItemPreOrderPtr &line : cart)
        if (line)
            if (const auto it = m_lineBytes.constFind(line.get()); it != m_lineBytes.constEnd())
                bytes.insert(line.get(), *it);
    m_lineBytes = std::move(bytes);
    m_storedLines = cart;
    keepPhotoTexts(m_storedLines, {});
    return true;
}

QCoro::Task<KvCartService::Outcome> KvCartService::modify(std::function<bool(Cart &, Outcome &)> change,
                                                          AfterStored afterStored, Touches touches, Journal journal,
                                                          bool framesOnly,
                                                          std::shared_ptr<const PreparedProject> prepared)
{
    // From the moment it is asked for: a line joining the cart is the
    // customer's work, and closing the window waits until it is stored.
    const KvWritesInFlight::Hold inFlight;
    co_await acquire();
    TurnGuard guard{this, m_generation};
    Outcome outcome;
    ReadResult read = co_await readCurrent();
    outcome.messages = read.messages;
    Cart cart = std::move(read.lines);
    const bool readWhole = read.unreadable == 0 && read.writable;
    // The archives the books name before the change: those it leaves
    // unnamed go once the cart without them is stored.
    const QStringList namedBefore = cartArchives(cart, true);
    bool changed = false;
    try {
        // The lines held are shared with the views: whatever the change may
        // alter, it alters in copies.
        if (touches) {
            for (const size_t top : touches(cart))
                if (top < cart.size() && cart[top])
                    cart[top] = framesOnly ? KvCartRules::frameOf(*cart[top]) : copyOfLine(cart[top]);
        } else {
            for (auto &line : cart)
                line = copyOfLine(line);
        }
        changed = change(cart, outcome);
    } catch (...) {
        outcome.messages << kvCurrentErrorText();
        changed = false;
    }
    if (changed && !read.writable)
        outcome.messages << QStringLiteral("Il carrello non è stato salvato per non perdere i prodotti che non si "
                                           "possono leggere.");
    else if (changed && journal && !read.repaired && m_storedKnown && journalChange(cart, journal()))
        outcome.stored = true;
    else if (changed || (read.repaired && read.writable))
        outcome.stored = co_await write(cart, outcome, prepared.get());
    QStringList gone;
    if (outcome.stored && (!namedBefore.isEmpty() || !m_madeCopies.isEmpty())) {
        const QStringList after = cartArchives(cart, true);
        const QSet<QString> namedAfter(after.begin(), after.end());
        for (const QString &archive : namedBefore)
            if (!namedAfter.contains(archive))
                gone << archive;
        // A copy made for a line is the cart's to remove once a line named it.
        m_madeCopies.removeIf([&namedAfter](const QString &made) { return namedAfter.contains(made); });
    }
    QStringList named;
    if (!gone.isEmpty())
        named = cartArchives(cart, false) + QStringList(m_madeCopies.begin(), m_madeCopies.end());
    publish(cart);
    if (!gone.isEmpty()) {
        QCoro::Task<bool> checking = cartReadWhole(readWhole);
        const bool whole = co_await std::move(checking);
        if (whole) {
            QCoro::Task<> removing = removeLineCopies(std::move(gone), named, std::nullopt);
            co_await std::move(removing);
        }
    }
    if (outcome.stored && afterStored) {
        QCoro::Task<> after = afterStored(std::move(cart));
        co_await std::move(after);
    }
    co_return outcome;
}

QCoro::Task<QString> KvCartService::makeLineCopy(QString folderProject, QString lineId)
{
    // The copy a new line will name: closing the window waits for it.
    const KvWritesInFlight::Hold inFlight;
    co_await acquire();
    TurnGuard guard{this, m_generation};
    const QString root = ConstantsKv::PathDocumentsStorage;
    // The previews of a long book take a while to read.
    QFuture<QString> making = QtConcurrent::run([root, folderProject, lineId] {
        QString error;
        try {
            const QString made = KvLineCopies::make(root, folderProject, lineId, &error);
            if (!made.isEmpty())
                return made;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        qWarning().noquote() << "cart: the line's copy was not made:" << error;
        return QString();
    });
    const QString made = co_await making;
    if (!made.isEmpty())
        m_madeCopies.insert(made);
    co_return made;
}

QCoro::Task<> KvCartService::removeUnnamedCopies(QString folderProject)
{
    co_await acquire();
    TurnGuard guard{this, m_generation};
    ReadResult read = co_await readCurrent();
    const bool readWhole = read.unreadable == 0 && read.writable;
    const QStringList named =
        cartArchives(read.lines, false) + QStringList(m_madeCopies.begin(), m_madeCopies.end());
    publish(std::move(read.lines));
    QCoro::Task<bool> checking = cartReadWhole(readWhole);
    const bool whole = co_await std::move(checking);
    if (!whole)
        co_return;
    QCoro::Task<> removing = removeLineCopies({}, named, folderProject);
    co_await std::move(removing);
}

QCoro::Task<KvCartService::Outcome> KvCartService::reload()
{
    std::function<bool(Cart &, Outcome &)> nothing = [](Cart &, Outcome &) { return false; };
    QCoro::Task<Outcome> task = modify(std::move(nothing), {}, cartNoLines());
    co_return co_await std::move(task);
}

void KvCartService::keepBookTexts(std::optional<std::pair<const ModelItemPreOrder *, BookTexts>> copied)
{
    QHash<const ModelItemPreOrder *, BookTexts> kept;
    for (auto it = m_bookTexts.constBegin(); it != m_bookTexts.constEnd(); ++it)
        if (m_lineBytes.value(it.key()).constData() == it->lineBytes.constData())
            kept.insert(it.key(), *it);
    if (copied)
        kept.insert(copied->first, std::move(copied->second));
    m_bookTexts = std::move(kept);
}

KvCartServiceText::HeldLine KvCartService::heldBook(const ModelItemPreOrder &line) const
{
    if (!m_storedKnown)
        return {};
    ModelItemPreOrderPtr held = heldLineOf(line);
    if (!held || !held->project_composer_model)
        return {};
    const QByteArray bytes = m_lineBytes.value(held.get());
    if (bytes.isEmpty())
        return {};
    // Texts kept from the copy serve only while the line is stored as it
    // was then: the same bytes, not equal ones.
    const auto kept = m_bookTexts.constFind(held.get());
    const bool same = kept != m_bookTexts.constEnd() && kept->lineBytes.constData() == bytes.constData();
    return KvCartServiceText::HeldLine{std::move(held), bytes, same ? kept->texts : nullptr};
}

QCoro::Task<KvCartService::Outcome> KvCartService::merge(ModelItemPreOrderPtr line)
{
    // The cart keeps a copy. A book's project is copied item by item on the
    // pool, and the text the copy is stored as is made on the way; the items
    // an edit left as the cart holds them take the held ones' stored texts.
    ModelItemPreOrderPtr copy;
    std::shared_ptr<PreparedProject> prepared;
    if (line && line->project_composer_model) {
        ModelItemPreOrder withoutProject = *line;
        withoutProject.project_composer_model = nullptr;
        copy = KvCartRules::copyOf(withoutProject);
        KvCartServiceText::ProjectCopy project =
            KvCartServiceText::copyWithText(*line->project_composer_model, copy->kv_photos, heldBook(*copy));
        copy->project_composer_model = project.project;
        prepared = std::make_shared<PreparedProject>(PreparedProject{project.project, std::move(project.text),
                                                                     copy->kv_photos, std::move(project.photosText),
                                                                     std::move(project.itemTexts)});
    } else if (line) {
        copy = KvCartRules::copyOf(*line);
    }
    std::function<bool(Cart &, Outcome &)> change = [copy](Cart &cart, Outcome &outcome) {
        KvCartRules::Merged merged = KvCartRules::merge(std::move(cart), copy, [] { return KvIds::uuidV1(); });
        cart = std::move(merged.cart);
        outcome.lineId = merged.lineId;
        if (!merged.message.isEmpty())
            outcome.messages << merged.message;
        return true;
    };
    // The merge alters the line it replaces, the parent of an accessory and
    // the prints line of the same format.
    Touches touches = [copy](const Cart &cart) {
        std::vector<size_t> tops;
        if (!copy)
            return tops;
        if (const auto place = KvCartRules::find(cart, KvCartRules::idOf(*copy)))
            tops.push_back(size_t(place->top));
        if (const auto parent = KvCartRules::find(cart, copy->product.guidParentInPreOrder))
            tops.push_back(size_t(parent->top));
        if (KvCartRules::isPrints(*copy))
            for (size_t i = 0; i < cart.size(); ++i)
                if (cart[i] && KvCartRules::isPrints(*cart[i])
                    && cart[i]->product_variation.idProduct == copy->product_variation.idProduct)
                    tops.push_back(i);
        return tops;
    };
    // The merge places, replaces and re-parents lines but never alters a
    // photo or a project in place.
    QCoro::Task<Outcome> task = modify(std::move(change), {}, std::move(touches), {}, true, std::move(prepared));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::setCopies(QString lineId, qint64 copies)
{
    if (copies < 1)
        co_return Outcome{};
    std::function<void(ModelItemPreOrder &)> change = [copies](ModelItemPreOrder &line) {
        line.num_cpy_composer = copies;
    };
    QCoro::Task<Outcome> task = updateLine(lineId, std::move(change));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::updateLine(QString lineId,
                                                              std::function<void(ModelItemPreOrder &)> change)
{
    std::function<bool(Cart &, Outcome &)> modification = [lineId, change](Cart &cart, Outcome &outcome) {
        const auto place = KvCartRules::find(cart, lineId);
        if (!place)
            return false;
        change(*KvCartRules::at(cart, *place));
        outcome.lineId = lineId;
        return true;
    };
    QCoro::Task<Outcome> task = modify(std::move(modification), {}, cartLineOf(lineId));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::setPhotoStates(QString lineId, std::vector<PhotoState> states)
{
    QHash<QString, PhotoState> byGuid;
    for (const PhotoState &state : states)
        byGuid.insert(state.photoGuid, state);
    std::function<void(ModelItemPreOrder &)> change = [byGuid](ModelItemPreOrder &line) {
        const auto apply = [&byGuid](KvPhoto &photo) {
            const auto it = byGuid.constFind(photo.Photo_Guid);
            if (it == byGuid.constEnd())
                return;
            photo.photo_id = it->photoId;
            photo.in_Error = it->inError;
            photo.info_LastError = it->lastError;
        };
        visitPhotos(line, [&apply](PhotoPlace, KvPhoto &photo) { apply(photo); });
    };
    QCoro::Task<Outcome> task = updateLine(lineId, std::move(change));
    co_return co_await std::move(task);
}

QString KvCartService::uploadKey(const KvPhoto &photo)
{
    return photo.Photo_Guid + QChar(0x1f) + photo.guidInComposer.value_or(QString()) + QChar(0x1f)
        + photo.FullPath_ORIG;
}

bool KvCartService::isConvertedPhoto(const KvPhoto &photo)
{
    return photo.FullPath_ORIG.toLower().contains(QLatin1String(".wxml"));
}

bool KvCartService::markInPlace(const ModelItemPreOrderPtr &line, const UploadState &state, UploadState &changed)
{
    if (!m_uploadIndex || m_uploadIndex->line != line) {
        auto index = std::make_shared<UploadIndex>();
        index->line = line;
        visitPhotos(*line, [&index](PhotoPlace place, KvPhoto &photo) {
            auto &byKey = place == PhotoPlace::List ? index->photos
                : place == PhotoPlace::Tray         ? index->tray
                                                    : index->elements;
            byKey[uploadKey(photo)].push_back(&photo);
        });
        m_uploadIndex = std::move(index);
    }
    std::vector<const KvPhoto *> listed;
    const auto mark = [&listed](const QHash<QString, UploadMark> &marks,
                                const QHash<QString, std::vector<KvPhoto *>> &byKey,
                                QHash<QString, UploadMark> &changedMarks, bool isList) {
        for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
            const auto found = byKey.constFind(it.key());
            if (found == byKey.constEnd())
                continue;
            for (KvPhoto *photo : *found) {
                if (photo->photo_id == it->photoId && photo->in_Error == it->inError
                    && photo->info_LastError == it->lastError)
                    continue;
                photo->photo_id = it->photoId;
                photo->in_Error = it->inError;
                photo->info_LastError = it->lastError;
                changedMarks.insert(it.key(), *it);
                if (isList)
                    listed.push_back(photo);
            }
        }
    };
    mark(state.photos, m_uploadIndex->photos, changed.photos, true);
    mark(state.tray, m_uploadIndex->tray, changed.tray, false);
    mark(state.elements, m_uploadIndex->elements, changed.elements, false);
    if (changed.photos.isEmpty() && changed.tray.isEmpty() && changed.elements.isEmpty())
        return false;
    // The line's bytes no longer say what it holds; its other photos keep
    // their stored texts (found in those bytes, by place) for the next write.
    learnPhotoTexts(Cart{line});
    m_lineBytes.remove(line.get());
    for (const KvPhoto *photo : listed)
        m_photoTexts.remove(photo);
    return true;
}

QCoro::Task<KvCartService::Outcome> KvCartService::setUploadState(QString lineId, UploadState state)
{
    // Only the marks that differ from the stored line's go into the journal,
    // so each photo adds a record of its own size, whatever the cart holds.
    auto changed = std::make_shared<UploadState>();
    // A converted project changes the line's photo list: that line is
    // copied. Marks alone are set where the photos stand.
    const bool inPlace = !state.converted;
    std::function<bool(Cart &, Outcome &)> modification = [this, lineId, state, changed, inPlace](Cart &cart,
                                                                                                  Outcome &outcome) {
        *changed = UploadState{};
        const auto place = KvCartRules::find(cart, lineId);
        if (!place)
            return false;
        outcome.lineId = lineId;
        const ModelItemPreOrderPtr line = KvCartRules::at(cart, *place);
        return inPlace ? markInPlace(line, state, *changed) : applyUploadMarks(*line, state, changed.get());
    };
    Journal journal = [this, lineId, changed] {
        return uploadJournalRecord(cartTextsDigest(m_storedTexts ? *m_storedTexts : std::vector<QByteArray>{}), lineId,
                                   *changed);
    };
    QCoro::Task<Outcome> task =
        modify(std::move(modification), {}, inPlace ? cartNoLines() : cartLineOf(lineId), std::move(journal));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::removePrintsPhoto(qint64 idProduct, QString photoGuid)
{
    std::function<bool(Cart &, Outcome &)> change = [idProduct, photoGuid](Cart &cart, Outcome &outcome) {
        for (auto it = cart.begin(); it != cart.end(); ++it) {
            ModelItemPreOrder &line = **it;
            if (line.product_variation.idProduct.value_or(0) != idProduct)
                continue;
            if (!line.kv_photos)
                return false;
            auto &photos = *line.kv_photos;
            const auto photo = std::find_if(photos.begin(), photos.end(),
                                            [&](const KvPhotoPtr &p) { return p && p->Photo_Guid == photoGuid; });
            if (photo == photos.end())
                return false;
            photos.erase(photo);
            outcome.lineId = KvCartRules::idOf(line);
            if (photos.empty()) {
                cart.erase(it);
                return true;
            }
            // The line stored is whole: its counts are those of the photos
            // it keeps, as when photos join it (its quantity and price are
            // counted from them).
            const KvPrintRules::Counts counts = KvPrintRules::count(photos, line.product_variation);
            line.qta_photos_white_bands = counts.whiteBands;
            line.qta_photos_low_quality = counts.lowQuality;
            return true;
        }
        return false;
    };
    Touches touches = [idProduct](const Cart &cart) {
        for (size_t i = 0; i < cart.size(); ++i)
            if (cart[i] && cart[i]->product_variation.idProduct.value_or(0) == idProduct)
                return std::vector<size_t>{i};
        return std::vector<size_t>{};
    };
    QCoro::Task<Outcome> task = modify(std::move(change), {}, std::move(touches));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::change(std::function<bool(Cart &)> change)
{
    std::function<bool(Cart &, Outcome &)> modification = [change](Cart &cart, Outcome &) { return change(cart); };
    QCoro::Task<Outcome> task = modify(std::move(modification));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::clear()
{
    std::function<bool(Cart &, Outcome &)> change = [](Cart &cart, Outcome &) {
        cart.clear();
        return true;
    };
    QCoro::Task<Outcome> task = modify(std::move(change), {}, cartNoLines());
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::deleteLine(QString lineId)
{
    auto removed = std::make_shared<ModelItemPreOrderPtr>();
    std::function<bool(Cart &, Outcome &)> change = [lineId, removed](Cart &cart, Outcome &outcome) {
        const auto place = KvCartRules::find(cart, lineId);
        if (!place)
            return false;
        *removed = KvCartRules::at(cart, *place);
        if (place->isChild()) {
            auto &children = *cart[size_t(place->top)]->items_child_order;
            children.erase(children.begin() + place->child);
        } else {
            cart.erase(cart.begin() + place->top);
            KvDataLog::start(KvDataLog::CodeLogInfo_PreOrder,
                             KvCartRules::logText(QStringLiteral("DELETE()"), removed->get()), kLogSource,
                             QStringLiteral("logPreOrder"));
        }
        outcome.lineId = lineId;
        return true;
    };
    // A folder goes only once the stored cart no longer points at it.
    AfterStored cleanUp = [removed](Cart remaining) { return removeUnusedFolders(*removed, std::move(remaining)); };
    // Only an accessory line's parent changes; a top-level line just leaves.
    Touches touches = [lineId](const Cart &cart) {
        const auto place = KvCartRules::find(cart, lineId);
        return place && place->isChild() ? std::vector<size_t>{size_t(place->top)} : std::vector<size_t>{};
    };
    QCoro::Task<Outcome> task = modify(std::move(change), std::move(cleanUp), std::move(touches));
    co_return co_await std::move(task);
}

QCoro::Task<> KvCartService::removeUnusedFolders(ModelItemPreOrderPtr removed, Cart remaining)
{
    const QString root = ConstantsKv::PathDocumentsStorage;
    if (!removed || root.isEmpty() || KvCartRules::projectFolders(*removed).isEmpty())
        co_return;
    // While a damaged store is set aside, nobody knows which folders it names.
    if (!AppLocalStorage::folderDeletionAllowed())
        co_return;
    std::vector<QString> saved;
    try {
        const qint64 storedProjects = co_await StaticFunctionComposer::countStoredProjects();
        const std::vector<ProjectComposerModel> projects = co_await StaticFunctionComposer::LoadAllProject();
        // A stored project that cannot be read may own any folder.
        if (storedProjects < 0 || storedProjects != qint64(projects.size()))
            co_return;
        for (const auto &project : projects)
            saved.push_back(project.kvFolderProject);
    } catch (...) {
        co_return;
    }
    for (const QString &folder : KvCartRules::foldersToDelete(*removed, remaining, saved)) {
        if (co_await KvCartAside::namesFolder(folder))
            continue;
        if (!KvFiles::isPlainName(folder)) {
            qWarning().noquote() << "cart: refusing to delete a folder that is not a plain name:" << folder;
            continue;
        }
        if (QFileInfo::exists(root + folder) && !KvFiles::removeFolderUnderRoot(root, folder))
            qWarning().noquote() << "cart: cannot delete the project folder" << folder;
    }
}
