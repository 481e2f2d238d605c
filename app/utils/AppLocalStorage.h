#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/ShippingAddress.h"
#include "services/models/UserInfoModel.h"
#include "services/models/UserModel.h"
#include "utils/KvJson.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProjectComposerModel;
class ModelItemPreOrder;
using ModelItemPreOrderPtr = std::shared_ptr<ModelItemPreOrder>;

// One named key-value store: a JSON object in the file named like the store
// (no extension) directly in the documents folder. Values are kept in memory
// after the first read; every change rewrites the whole file atomically
// (temporary file, then rename), so a crash never leaves half a file.
//
// A file whose structure can still be told apart keeps every value that
// parses; a value (or a list item) the strict parser refuses, or one nested
// too deeply, is kept as its exact bytes (a JSON binary value that no reader
// accepts) and written back unchanged. A file that cannot be split at all
// (cut short, not an object, a key twice) is moved aside under a new name (never
// emptied in place, so what it held can still be recovered), reported with
// one remote log record, and the store starts empty.
class KvKeyValueStore {
public:
    // The one store object of this name for the process (per documents folder).
    static std::shared_ptr<KvKeyValueStore> open(const QString &name);
    // Forgets every opened store (tests switch documents folders).
    static void resetForTests();

    const QString &name() const { return m_name; }
    QString filePath() const { return m_path; }
    // Where a damaged file was moved, empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // The files every store moved aside in this run, in order.
    static QStringList movedAsideThisRun();
    // Kept-aside copies of the store `name` in the documents folder, from
    // this run or an earlier one.
    static QStringList keptAsideCopies(const QString &name);
    static QString damagedSuffix() { return QStringLiteral(".damaged"); }

    // The store's file text for `data`: compact JSON, with values kept raw
    // written back byte for byte.
    static QByteArray serialize(const Json &data);
    // The store's contents from its file text, or none (with the reason) when
    // the file has to be moved aside. `rawItems` counts the values kept raw.
    // The lists under `textHeld` keep their items as bytes, unparsed.
    static std::optional<Json> readStoreText(const QByteArray &bytes, QString &problem, int &rawItems,
                                             const QStringList &textHeld = {});

    bool contains(const QString &key) const;
    std::optional<Json> value(const QString &key) const;
    QStringList keys() const;
    // These rewrite the file; they throw KvError when it cannot be written
    // (the value stays set in memory, as readers may already have seen it).
    void setValue(const QString &key, const Json &value);
    void remove(const QString &key);
    void clear();

    // --- lists held as the texts of their items ------------------------------
    // A large list of records is read and written item by item: each item is
    // held as its exact bytes (readable or not) and never as parsed values,
    // so a change of one item neither parses nor writes out the others again.
    // Stores opened after this call hold that key's list so from the start.
    static void holdItemsAsText(const QString &storeName, const QString &key);
    // The items of the list under `key`, or none when there is no value (or
    // null). Throws KvError when the value is not a list.
    std::optional<std::vector<QByteArray>> itemTexts(const QString &key);
    // Sets the list under `key` to these item texts (each one JSON value) and
    // rewrites the file. When the file cannot be written it throws KvError
    // and keeps the items it held before, in memory as on disk.
    void setItemTexts(const QString &key, std::vector<QByteArray> items);
    // As setItemTexts, but the file is written on a worker while the caller's
    // turn is given up: the store holds the new items at once, for readers
    // and later changes alike. The store's writes land in the order they
    // were made; one overtaken by a later write is left out, as the later
    // one holds its change. When the file cannot be written it throws
    // KvError, and the items it held before come back unless the list was
    // changed again meanwhile.
    QCoro::Task<> setItemTextsOffThread(QString key, std::vector<QByteArray> items);

private:
    struct WriteLine;
    KvKeyValueStore(QString name, QString path);
    void load();
    void write();
    QByteArray fileText() const;
    // Sets the list under `key` in memory; yields what it replaced.
    struct Replaced {
        std::optional<Json> member;
        std::optional<std::vector<QByteArray>> items;
    };
    Replaced putItemTexts(const std::string &key, std::vector<QByteArray> items);
    void restoreItemTexts(const std::string &key, Replaced replaced);

    QString m_name;
    QString m_path;
    QString m_movedAside;
    Json m_data = Json::object();
    // Members held as item texts; m_data keeps their place in the key order.
    std::map<std::string, std::vector<QByteArray>> m_itemTexts;
    // The order of the file's writes, shared with the writes on workers.
    std::shared_ptr<WriteLine> m_writeLine;
};

// The main store "kelvora_studio_storage" and its typed accessors. Every
// operation is static. The four credential keys never reach the store file:
// they live in the platform's credential store (or, when no keyring works, in
// memory for this run only).
class AppLocalStorage {
public:
    AppLocalStorage() = delete;

    static inline const QString storage = QStringLiteral("kelvora_studio_storage");

    // The logical keys of the main store; each is stored under the same text.
    struct Keys {
        QString accessToken = QStringLiteral("accessToken");
        QString accessTokenExpireIn = QStringLiteral("accessTokenExpireIn");
        QString userToken = QStringLiteral("userToken");
        QString customer = QStringLiteral("customer");
        QString shippingAddress = QStringLiteral("shippingAddress");
        QString voucherOBJ = QStringLiteral("voucherOBJ");
        QString listModelItemPreOrder = QStringLiteral("listModelItemPreOrder");
        // Stored carts that could not be read whole, kept for recovery; the
        // project folders they name are never cleaned up.
        QString listModelItemPreOrderAside = QStringLiteral("listModelItemPreOrder_unreadable");
        QString googleAccessToken = QStringLiteral("googleAccessToken");
        QString googleRefreshToken = QStringLiteral("googleRefreshToken");
        QString userInfo = QStringLiteral("user_info");
    };
    static const Keys keys;

    static bool isCredentialKey(const QString &key);

    // The stored value, or none. Credential keys come from the credential
    // store; a token that an older store file still holds is moved there.
    // "customer" comes back with its "token_user" filled in again.
    static QCoro::Task<std::optional<Json>> getLocalData(QString key);
    // Writes the key, trying up to 5 times 1 s apart; the fifth failure is
    // reported to the caller (KvError) instead of being lost.
    static QCoro::Task<> setLocalData(QString key, Json value);
    static QCoro::Task<> remove(QString key);
    static QCoro::Task<> clearAllData();

    // "token_user" of the stored customer exactly as held: none when no
    // customer is stored, JSON null when the customer has no user token.
    static QCoro::Task<std::optional<Json>> storedUserToken();
    // The stored application token as a JSON value (null when none).
    static QCoro::Task<Json> storedAccessToken();

    // The stored customer; without one, an empty record.
    static QCoro::Task<UserModel> getUserModel();
    static QCoro::Task<> setUserModel(UserModel user);
    static QCoro::Task<UserInfoModel> getUserInfoModel();
    static QCoro::Task<> setUserInfoModel(UserInfoModel info);
    static QCoro::Task<> setShippingAddress(ShippingAddress address);
    // The cart: its top-level lines (child lines come back inside them).
    // Fails with "Impossibile caricare il carrello." when it cannot be read.
    static QCoro::Task<std::vector<ModelItemPreOrderPtr>> getListPreOrders();
    // Stores the top-level lines of `lines`; a failed write reaches the caller.
    static QCoro::Task<> setListPreOrders(std::vector<ModelItemPreOrderPtr> lines);
    // The stored cart as the texts of its items, one line's JSON each (none
    // when no cart is stored). Throws KvError when the value is not a list.
    static std::optional<std::vector<QByteArray>> listPreOrderTexts();
    // Stores these texts as the cart, byte for byte, retried like
    // setLocalData; a failed write keeps the old list and reaches the caller.
    static QCoro::Task<> setListPreOrderTexts(std::vector<QByteArray> items);

    static QCoro::Task<> setUserToken(QString token);
    static QCoro::Task<> setMailingList(qint64 value);

    // Start-up step: tags the crash reporter and analytics with the stored
    // customer's identifier.
    static QCoro::Task<> setUserID_AccessToken_InCrashLytics();

    // --- working folders, clean-up and backup -----------------------------
    // Where the root "KelvoraSoftwareStorage/" lies in the documents folder
    // of the current settings, whether it was made or not.
    static QString rootPathFromSettings();
    // Root "KelvoraSoftwareStorage/" in the documents folder, with "TEMP/";
    // the empty text on failure (logged).
    static QCoro::Task<QString> createFolderRoot();
    // A new project folder under the root, named from the local time; a name
    // already taken gets a suffix ("_1", "_2" ...). The empty text on failure.
    static QCoro::Task<QString> createFolderProject();
    // Last non-empty segment of a path split at "/".
    static QString getFolderProjectName(const QString &path);
    // Path of a new temporary file name in "TEMP/" (the file is not created);
    // never the name of a file already there.
    static QCoro::Task<QString> getFullPathTemp(bool addRandom = false, bool isPNG = false);
    // Path of a page ("pag_") or text ("text_") rendering in the project's
    // "preview/" folder; the empty text while the root is unset. Throws when
    // the project folder name is not a plain name or the folder is missing.
    static QCoro::Task<QString> getFullPathPreview(qint64 pageNumber, QString folderProject,
                                                   std::optional<QString> textId = std::nullopt);
    // Deletes the root with all it holds.
    static QCoro::Task<> DeleteDirectory();
    // Copies the project list store file to its "_BKP" file.
    static QCoro::Task<> backupAllProject(qint64 savedProjects);
    // Report on the root; deletes the whole root when both counts are 0.
    static QCoro::Task<QString> InfoFolderKelvoraSoftwareStorage(qint64 cartLines, qint64 savedProjects);

    // Deletes the entries of the root that no saved project and no cart line
    // (child lines included) uses; yields the deletion report. With
    // `storedProjectItems` (the number of items the project list holds,
    // readable or not) it deletes nothing unless every item could be read.
    static QCoro::Task<QString> RemoveFolderProjectNotUsed(std::vector<ProjectComposerModel> projects,
                                                           std::vector<ModelItemPreOrderPtr> cartLines,
                                                           std::optional<qint64> storedProjectItems = std::nullopt);

    // False while the main store or the project list store had to be moved
    // aside (in this run, or a kept-aside copy of an earlier run is still
    // there): what they named is unknown, so no project folder may be
    // deleted on their word, not by the start-up clean-up, nor by deleting a
    // project or a cart line.
    static bool folderDeletionAllowed();
    // The text that tells the user, once per run, which damaged lists were
    // kept aside; empty when there is none or it was already taken.
    static QString takeDamagedStoreNotice();
    // Removes temporary files that interrupted writes of the stores left in
    // the documents folder, when they are older than `runStart`.
    static void removeStaleStoreTemporaries(const QDateTime &runStart);
    static inline const QString projectListStore = QStringLiteral("kelvora_project_list");

    // Folder name made of year, month, day, hour, minute, second without
    // leading zeros (different times may give the same name).
    static QString folderNameFor(const QDateTime &localTime);
    // --- end of working folders, clean-up and backup ----------------------

    static void resetForTests();

private:
    static inline bool s_damageNoticeTaken = false;
    static QCoro::Task<std::optional<QString>> readCredential(QString key);
    static QCoro::Task<> writeCredential(QString key, std::optional<QString> value);
    static QCoro::Task<> migrateCustomerTokens(std::shared_ptr<KvKeyValueStore> store);
    static void writeOnce(const QString &key, const Json &value);
    static QCoro::Task<> writeRetried(QString key, std::function<void()> write);
};
