#include "screens/widgets/preorder/KvCartService.h"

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

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <algorithm>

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

} // namespace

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
    self.m_busy = false;
    self.m_waiting.clear();
    ++self.m_generation;
}

KvCartService::Cart KvCartService::flatLines() const
{
    Cart flat;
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
    m_lines = std::move(lines);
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

QCoro::Task<bool> KvCartService::write(const Cart &cart, Outcome &outcome)
{
    try {
        co_await AppLocalStorage::setListPreOrders(cart);
        co_return true;
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "cart: cannot be stored:" << error;
        outcome.messages << QStringLiteral("Impossibile salvare il carrello: ") + error;
        co_return false;
    }
}

QCoro::Task<KvCartService::Outcome> KvCartService::modify(std::function<bool(Cart &, Outcome &)> change,
                                                          AfterStored afterStored)
{
    co_await acquire();
    TurnGuard guard{this, m_generation};
    Outcome outcome;
    ReadResult read = co_await readStored();
    outcome.messages = read.messages;
    Cart cart = std::move(read.lines);
    bool changed = false;
    try {
        changed = change(cart, outcome);
    } catch (...) {
        outcome.messages << kvCurrentErrorText();
        changed = false;
    }
    if (changed && !read.writable)
        outcome.messages << QStringLiteral("Il carrello non è stato salvato per non perdere i prodotti che non si "
                                           "possono leggere.");
    else if (changed || (read.repaired && read.writable))
        outcome.stored = co_await write(cart, outcome);
    publish(cart);
    if (outcome.stored && afterStored) {
        QCoro::Task<> after = afterStored(std::move(cart));
        co_await std::move(after);
    }
    co_return outcome;
}

QCoro::Task<KvCartService::Outcome> KvCartService::reload()
{
    std::function<bool(Cart &, Outcome &)> nothing = [](Cart &, Outcome &) { return false; };
    QCoro::Task<Outcome> task = modify(std::move(nothing));
    co_return co_await std::move(task);
}

QCoro::Task<KvCartService::Outcome> KvCartService::merge(ModelItemPreOrderPtr line)
{
    ModelItemPreOrderPtr copy = line ? KvCartRules::copyOf(*line) : nullptr;
    std::function<bool(Cart &, Outcome &)> change = [copy](Cart &cart, Outcome &outcome) {
        KvCartRules::Merged merged = KvCartRules::merge(std::move(cart), copy, [] { return KvIds::uuidV1(); });
        cart = std::move(merged.cart);
        outcome.lineId = merged.lineId;
        if (!merged.message.isEmpty())
            outcome.messages << merged.message;
        return true;
    };
    QCoro::Task<Outcome> task = modify(std::move(change));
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
    QCoro::Task<Outcome> task = modify(std::move(modification));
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

QCoro::Task<KvCartService::Outcome> KvCartService::setUploadState(QString lineId, UploadState state)
{
    std::function<void(ModelItemPreOrder &)> change = [state](ModelItemPreOrder &line) {
        const auto apply = [](const QHash<QString, UploadMark> &marks, KvPhoto &photo) {
            const auto it = marks.constFind(uploadKey(photo));
            if (it == marks.constEnd())
                return;
            photo.photo_id = it->photoId;
            photo.in_Error = it->inError;
            photo.info_LastError = it->lastError;
        };
        visitPhotos(line, [&](PhotoPlace place, KvPhoto &photo) {
            apply(place == PhotoPlace::List       ? state.photos
                      : place == PhotoPlace::Tray ? state.tray
                                                  : state.elements,
                  photo);
        });
        if (state.converted) {
            if (!line.kv_photos)
                line.kv_photos = std::make_shared<KvPhotoList>();
            auto &photos = *line.kv_photos;
            photos.erase(std::remove_if(photos.begin(), photos.end(),
                                        [](const KvPhotoPtr &p) { return p && isConvertedPhoto(*p); }),
                         photos.end());
            photos.push_back(std::make_shared<KvPhoto>(state.converted->clone()));
        }
    };
    QCoro::Task<Outcome> task = updateLine(lineId, std::move(change));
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
            if (photos.empty())
                cart.erase(it);
            return true;
        }
        return false;
    };
    QCoro::Task<Outcome> task = modify(std::move(change));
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
    QCoro::Task<Outcome> task = modify(std::move(change));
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
    QCoro::Task<Outcome> task = modify(std::move(change), std::move(cleanUp));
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
