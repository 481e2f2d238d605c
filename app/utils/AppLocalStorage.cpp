#include "utils/AppLocalStorage.h"

#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvHandOver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <map>

namespace {

// What the screens show of a key: the cart badge and the cart follow the
// lines and the voucher, the header and the account follow the customer.
KvChanges::Areas areasOf(const QString &key)
{
    const auto &k = AppLocalStorage::keys;
    if (key == k.listModelItemPreOrder || key == k.voucherOBJ)
        return KvChanges::Cart;
    if (key == k.customer || key == k.userInfo || key == k.userToken || key == k.shippingAddress)
        return KvChanges::User;
    return {};
}

std::map<QString, std::weak_ptr<KvKeyValueStore>> &registry()
{
    static std::map<QString, std::weak_ptr<KvKeyValueStore>> stores;
    return stores;
}

// Opened stores stay alive for the whole process, as the stores are meant to.
std::vector<std::shared_ptr<KvKeyValueStore>> &keepAlive()
{
    static std::vector<std::shared_ptr<KvKeyValueStore>> all;
    return all;
}

// Store name -> keys whose lists are held as item texts.
std::map<QString, QStringList> &textHeldKeys()
{
    static std::map<QString, QStringList> keys;
    return keys;
}

// The placeholder that keeps a text-held member's place in the key order.
Json textHeldPlaceholder()
{
    return Json::binary(Json::binary_t::container_type{}, 0x4b);
}

bool isTextHeldPlaceholder(const Json &value)
{
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == 0x4b;
}

// The cart is read and written line by line: a change stores the lines it
// made and writes the others back as the bytes they were read as.
const bool cartHeldAsText = [] {
    KvKeyValueStore::holdItemsAsText(QStringLiteral("kelvora_studio_storage"), QStringLiteral("listModelItemPreOrder"));
    return true;
}();

QStringList &damagedThisRun()
{
    static QStringList files;
    return files;
}

// Secrets that the keyring could not take: kept for this run only.
QHash<QString, QString> &memorySecrets()
{
    static QHash<QString, QString> secrets;
    return secrets;
}

QString jsonIdText(const Json &id)
{
    if (id.is_number_integer())
        return QString::number(id.get<qint64>());
    if (id.is_string())
        return kvjson::toQString(id);
    if (id.is_number())
        return QString::number(id.get<double>());
    return QString();
}

} // namespace

// --- KvKeyValueStore ---------------------------------------------------------

// Each write of the file takes a number when it is made; one that comes to
// the file after a later one landed is left out, so the file never goes back
// to older contents. The file is written by one thread at a time.
struct KvKeyValueStore::WriteLine {
    QMutex mutex;
    quint64 made = 0; // the UI thread's count of writes made
    quint64 landed = 0; // the newest write in the file; under the mutex
};

KvKeyValueStore::KvKeyValueStore(QString name, QString path)
    : m_name(std::move(name)), m_path(std::move(path)), m_writeLine(std::make_shared<WriteLine>())
{ }

std::shared_ptr<KvKeyValueStore> KvKeyValueStore::open(const QString &name)
{
    const QString path = QDir(KvSettings::current().documentsPath()).filePath(name);
    auto &reg = registry();
    if (auto it = reg.find(path); it != reg.end())
        if (auto existing = it->second.lock())
            return existing;
    std::shared_ptr<KvKeyValueStore> store(new KvKeyValueStore(name, path));
    // A store that could not be loaded is not kept: an empty stand-in must
    // never overwrite a file we could not read.
    store->load();
    reg[path] = store;
    keepAlive().push_back(store);
    return store;
}

void KvKeyValueStore::resetForTests()
{
    registry().clear();
    keepAlive().clear();
    damagedThisRun().clear();
}

namespace {

// A value the strict parser refused is kept as its exact bytes (a JSON
// "binary" value, which no record reader accepts) and written back unchanged.
Json rawValue(std::string_view text)
{
    return Json::binary(Json::binary_t::container_type(text.begin(), text.end()));
}

// One member value of a store file. A list whose items can still be told
// apart keeps every item that parses; only the others are kept raw. A list
// held as item texts keeps every item as its bytes, parsed by its readers.
Json readMemberValue(std::string_view text, int &rawItems, bool itemsAsText = false)
{
    if (itemsAsText)
        if (const auto items = kvjson::scanArray(text)) {
            Json list = Json::array();
            for (const kvjson::Span &item : *items)
                list.push_back(rawValue(text.substr(item.begin, item.end - item.begin)));
            return list;
        }
    try {
        return kvjson::parse(text);
    } catch (const KvJsonError &) {
    }
    if (const auto items = kvjson::scanArray(text)) {
        Json list = Json::array();
        for (const kvjson::Span &item : *items) {
            const std::string_view itemText = text.substr(item.begin, item.end - item.begin);
            try {
                list.push_back(kvjson::parse(itemText));
            } catch (const KvJsonError &) {
                list.push_back(rawValue(itemText));
                ++rawItems;
            }
        }
        return list;
    }
    ++rawItems;
    return rawValue(text);
}

void appendStoreValue(std::string &out, const Json &value)
{
    if (value.is_binary()) {
        const auto &bytes = value.get_binary();
        out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return;
    }
    if (value.is_array()) {
        const bool holdsRaw = std::any_of(value.begin(), value.end(), [](const Json &v) { return v.is_binary(); });
        if (holdsRaw) {
            out += '[';
            for (size_t i = 0; i < value.size(); ++i) {
                if (i > 0)
                    out += ',';
                appendStoreValue(out, value[i]);
            }
            out += ']';
            return;
        }
    }
    out += kvjson::dumpCompact(value);
}

} // namespace

QByteArray KvKeyValueStore::serialize(const Json &data)
{
    std::string out = "{";
    bool first = true;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        out += kvjson::dumpCompact(Json(it.key()));
        out += ':';
        appendStoreValue(out, it.value());
    }
    out += '}';
    return QByteArray::fromStdString(out);
}

std::optional<Json> KvKeyValueStore::readStoreText(const QByteArray &bytes, QString &problem, int &rawItems,
                                                   const QStringList &textHeld)
{
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    // The scan builds nothing and does not recurse, so a value nested too
    // deeply to parse is only delimited: it is kept as its bytes and its
    // neighbours stay readable.
    const auto members = kvjson::scanObject(text);
    if (!members) {
        try {
            const Json parsed = kvjson::parse(text);
            problem = QStringLiteral("the file holds %1, not an object").arg(kvjson::kindName(parsed));
        } catch (const KvJsonError &e) {
            problem = e.message();
        }
        return std::nullopt;
    }
    Json data = Json::object();
    for (const kvjson::MemberSpan &m : *members) {
        std::string key;
        try {
            const Json keyJson = kvjson::parse(text.substr(m.key.begin, m.key.end - m.key.begin));
            key = keyJson.get<std::string>();
        } catch (const std::exception &) {
            problem = QStringLiteral("a key cannot be read");
            return std::nullopt;
        }
        // Keeping either value would silently lose the other at the next write.
        if (data.contains(key)) {
            problem = QStringLiteral("the key \"%1\" appears twice").arg(QString::fromStdString(key));
            return std::nullopt;
        }
        data[key] = readMemberValue(text.substr(m.value.begin, m.value.end - m.value.begin), rawItems,
                                    textHeld.contains(QString::fromStdString(key)));
    }
    return data;
}

void KvKeyValueStore::holdItemsAsText(const QString &storeName, const QString &key)
{
    QStringList &keys = textHeldKeys()[storeName];
    if (!keys.contains(key))
        keys << key;
}

std::optional<std::vector<QByteArray>> KvKeyValueStore::itemTexts(const QString &key)
{
    const std::string k = key.toStdString();
    if (auto held = m_itemTexts.find(k); held != m_itemTexts.end())
        return held->second;
    auto it = m_data.find(k);
    if (it == m_data.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw KvError(QStringLiteral("the value under %1 is not a list").arg(key));
    // From now on the member is held as item texts.
    std::vector<QByteArray> items;
    items.reserve(it->size());
    for (const Json &item : *it) {
        if (item.is_binary()) {
            const auto &bytes = item.get_binary();
            items.emplace_back(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        } else {
            items.push_back(QByteArray::fromStdString(kvjson::dumpCompact(item)));
        }
    }
    *it = textHeldPlaceholder();
    m_itemTexts[k] = items;
    return items;
}

KvKeyValueStore::Replaced KvKeyValueStore::putItemTexts(const std::string &key, std::vector<QByteArray> items)
{
    Replaced replaced;
    if (auto it = m_data.find(key); it != m_data.end())
        replaced.member = *it;
    if (auto held = m_itemTexts.find(key); held != m_itemTexts.end())
        replaced.items = std::move(held->second);
    m_data[key] = textHeldPlaceholder();
    m_itemTexts[key] = std::move(items);
    return replaced;
}

void KvKeyValueStore::restoreItemTexts(const std::string &key, Replaced replaced)
{
    // The old bytes come back; a second copy of the list was never made.
    if (replaced.items)
        m_itemTexts[key] = std::move(*replaced.items);
    else
        m_itemTexts.erase(key);
    if (replaced.member)
        m_data[key] = std::move(*replaced.member);
    else
        m_data.erase(key);
}

void KvKeyValueStore::setItemTexts(const QString &key, std::vector<QByteArray> items)
{
    const std::string k = key.toStdString();
    Replaced replaced = putItemTexts(k, std::move(items));
    try {
        write();
    } catch (...) {
        restoreItemTexts(k, std::move(replaced));
        throw;
    }
}

void KvKeyValueStore::load()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (!file.exists()) {
        KvFiles::writeAtomic(m_path, QByteArrayLiteral("{}"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable but present: leave it alone and refuse to overwrite it.
        throw KvError(QStringLiteral("Impossibile leggere %1: %2").arg(m_path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty()) {
        KvFiles::writeAtomic(m_path, QByteArrayLiteral("{}"));
        return;
    }
    QString problem;
    int rawItems = 0;
    const auto held = textHeldKeys().find(m_name);
    const QStringList textHeld = held != textHeldKeys().end() ? held->second : QStringList();
    if (std::optional<Json> data = readStoreText(bytes, problem, rawItems, textHeld)) {
        m_data = std::move(*data);
        for (const QString &key : textHeld)
            if (auto it = m_data.find(key.toStdString()); it != m_data.end() && it->is_array())
                itemTexts(key);
        if (rawItems > 0)
            qWarning().noquote()
                << QStringLiteral("Store %1: %2 unreadable values kept as they are").arg(m_name).arg(rawItems);
        return;
    }
    // Keep the damaged file under a new name so nothing in it is lost, and go
    // on with an empty store.
    const QString dir = QFileInfo(m_path).absolutePath();
    const QString aside = QDir(dir).filePath(KvFiles::uniqueName(dir, m_name + damagedSuffix()));
    if (!QFile::rename(m_path, aside) && !QFile::copy(m_path, aside))
        throw KvError(QStringLiteral("Lo store %1 non è leggibile e non può essere messo da parte").arg(m_name));
    m_movedAside = aside;
    damagedThisRun() << aside;
    KvFiles::writeAtomic(m_path, QByteArrayLiteral("{}"));
    const QString message =
        QStringLiteral("Store %1 non leggibile (%2): spostato in %3").arg(m_name, problem, QFileInfo(aside).fileName());
    qWarning().noquote() << message;
    // Sent once this store is registered: the log record reads the main store.
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        KvDataLog::start(KvDataLog::CodeLogError_GenericCatch, message, QStringLiteral("AppLocalStorage"),
                         QStringLiteral("loadStore"));
    });
}

QStringList KvKeyValueStore::movedAsideThisRun()
{
    return damagedThisRun();
}

QStringList KvKeyValueStore::keptAsideCopies(const QString &name)
{
    const QDir dir(KvSettings::current().documentsPath());
    QStringList out;
    const auto files = dir.entryList({name + QStringLiteral("*") + damagedSuffix()}, QDir::Files | QDir::Hidden);
    static const QRegularExpression numbered(QStringLiteral("^(_[0-9]+)?$"));
    for (const QString &file : files) {
        // Only copies of this store: its name, possibly with a "_N" suffix.
        const QString middle = file.mid(name.size(), file.size() - name.size() - damagedSuffix().size());
        if (numbered.match(middle).hasMatch())
            out << dir.filePath(file);
    }
    return out;
}

namespace {

// A store's file text written to `out`: the item texts go in as they are,
// each in a write of its own, never copied into one buffer of the whole file
// first; what lies between them is gathered and written before the next one.
// False when a write fell short.
bool writeStoreFileText(const Json &data, const std::map<std::string, std::vector<QByteArray>> &itemTexts,
                        QIODevice &out)
{
    if (itemTexts.empty()) {
        const QByteArray text = KvKeyValueStore::serialize(data);
        return out.write(text) == text.size();
    }
    bool ok = true;
    const auto put = [&out, &ok](const char *bytes, qsizetype size) {
        ok = ok && out.write(bytes, size) == size;
    };
    std::string between = "{";
    bool first = true;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!first)
            between += ',';
        first = false;
        between += kvjson::dumpCompact(Json(it.key()));
        between += ':';
        if (!isTextHeldPlaceholder(it.value())) {
            appendStoreValue(between, it.value());
            continue;
        }
        between += '[';
        const std::vector<QByteArray> &items = itemTexts.at(it.key());
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                between += ',';
            put(between.data(), qsizetype(between.size()));
            between.clear();
            put(items[i].constData(), items[i].size());
        }
        between += ']';
    }
    between += '}';
    put(between.data(), qsizetype(between.size()));
    return ok;
}

} // namespace

QByteArray KvKeyValueStore::fileText() const
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    writeStoreFileText(m_data, m_itemTexts, buffer);
    return text;
}

void KvKeyValueStore::write()
{
    QString error;
    const std::function<bool(QIODevice &)> writer = [this](QIODevice &out) {
        return writeStoreFileText(m_data, m_itemTexts, out);
    };
    const quint64 number = ++m_writeLine->made;
    // A write on a worker may be under way: it ends first.
    QMutexLocker lock(&m_writeLine->mutex);
    if (!KvFiles::writeAtomic(m_path, writer, &error))
        throw KvError(QStringLiteral("Impossibile scrivere %1: %2").arg(m_name, error));
    m_writeLine->landed = number;
}

namespace {

// The thread that writes store files for the UI thread: one, so that the
// writes it is given keep their order.
QThreadPool *storeWritePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return &pool;
}

// The same texts, the very same bytes: nothing was set since.
bool sameItemTexts(const std::vector<QByteArray> &a, const std::vector<QByteArray> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].constData() != b[i].constData() || a[i].size() != b[i].size())
            return false;
    return true;
}

} // namespace

QCoro::Task<> KvKeyValueStore::setItemTextsOffThread(QString key, std::vector<QByteArray> items)
{
    const std::string k = key.toStdString();
    const std::vector<QByteArray> set = items;
    Replaced replaced = putItemTexts(k, std::move(items));
    const quint64 number = ++m_writeLine->made;
    // The worker gets the contents as they are now; the item texts are
    // shared, not copied.
    std::function<QString()> writeFile = [line = m_writeLine, number, path = m_path, data = m_data,
                                          itemTexts = m_itemTexts]() -> QString {
        QMutexLocker lock(&line->mutex);
        if (line->landed > number)
            return QString();
        QString error;
        const std::function<bool(QIODevice &)> writer = [&](QIODevice &out) {
            return writeStoreFileText(data, itemTexts, out);
        };
        if (!KvFiles::writeAtomic(path, writer, &error))
            return error.isEmpty() ? QStringLiteral("write failed") : error;
        line->landed = number;
        return QString();
    };
    kvhandover::Later<QString> writing = kvhandover::runLater(storeWritePool(), std::move(writeFile));
    const QString error = co_await writing;
    if (error.isEmpty())
        co_return;
    if (auto held = m_itemTexts.find(k); held != m_itemTexts.end() && sameItemTexts(held->second, set))
        restoreItemTexts(k, std::move(replaced));
    throw KvError(QStringLiteral("Impossibile scrivere %1: %2").arg(m_name, error));
}

bool KvKeyValueStore::contains(const QString &key) const
{
    return m_data.contains(key.toStdString());
}

std::optional<Json> KvKeyValueStore::value(const QString &key) const
{
    const std::string k = key.toStdString();
    if (auto held = m_itemTexts.find(k); held != m_itemTexts.end()) {
        // Parsed on request, each item on its own: one that does not parse
        // comes back as its bytes, as when the file was read.
        Json list = Json::array();
        for (const QByteArray &item : held->second) {
            const std::string_view text(item.constData(), size_t(item.size()));
            try {
                list.push_back(kvjson::parse(text));
            } catch (const KvJsonError &) {
                list.push_back(rawValue(text));
            }
        }
        return list;
    }
    auto it = m_data.find(k);
    if (it == m_data.end())
        return std::nullopt;
    return *it;
}

QStringList KvKeyValueStore::keys() const
{
    QStringList out;
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

void KvKeyValueStore::setValue(const QString &key, const Json &value)
{
    m_itemTexts.erase(key.toStdString());
    m_data[key.toStdString()] = value;
    write();
}

void KvKeyValueStore::remove(const QString &key)
{
    m_itemTexts.erase(key.toStdString());
    if (m_data.erase(key.toStdString()) == 0)
        return;
    write();
}

void KvKeyValueStore::clear()
{
    m_itemTexts.clear();
    m_data = Json::object();
    write();
}

// --- AppLocalStorage ----------------------------------------------------------

const AppLocalStorage::Keys AppLocalStorage::keys{};

bool AppLocalStorage::isCredentialKey(const QString &key)
{
    return key == keys.accessToken || key == keys.userToken || key == keys.googleAccessToken
        || key == keys.googleRefreshToken;
}

QCoro::Task<std::optional<QString>> AppLocalStorage::readCredential(QString key)
{
    if (auto it = memorySecrets().constFind(key); it != memorySecrets().constEnd())
        co_return *it;
    std::optional<QString> value = co_await KvPlatform::credentials().read(key);
    if (value)
        KvDataLog::rememberSecret(*value);
    co_return value;
}

QCoro::Task<> AppLocalStorage::writeCredential(QString key, std::optional<QString> value)
{
    if (!value) {
        memorySecrets().remove(key);
        co_await KvPlatform::credentials().remove(key);
        co_return;
    }
    KvDataLog::rememberSecret(*value);
    const bool stored = co_await KvPlatform::credentials().write(key, *value);
    if (stored) {
        memorySecrets().remove(key);
    } else {
        // No working keyring: keep it for this run, never in the file.
        qWarning().noquote() << "Credential store unavailable: keeping" << key << "in memory for this run";
        memorySecrets().insert(key, *value);
    }
}

void AppLocalStorage::writeOnce(const QString &key, const Json &value)
{
    KvKeyValueStore::open(storage)->setValue(key, value);
}

// An older store file may still carry tokens inside the customer record: move
// them into the credential store (unless it already has its own) and blank
// them in the file.
QCoro::Task<> AppLocalStorage::migrateCustomerTokens(std::shared_ptr<KvKeyValueStore> store)
{
    std::optional<Json> customer = store->value(keys.customer);
    if (!customer || !customer->is_object())
        co_return;
    bool changed = false;
    const std::vector<std::pair<const char *, QString>> members = {{"token_user", keys.userToken},
                                                                   {"access_token", keys.accessToken}};
    for (const auto &[member, credential] : members) {
        auto it = customer->find(member);
        if (it == customer->end() || !it->is_string() || it->get<std::string>().empty())
            continue;
        const QString token = kvjson::toQString(*it);
        const std::optional<QString> existing = co_await readCredential(credential);
        if (!existing && !store->value(credential))
            co_await writeCredential(credential, token);
        *it = "";
        changed = true;
    }
    if (changed)
        store->setValue(keys.customer, *customer);
}

QCoro::Task<std::optional<Json>> AppLocalStorage::getLocalData(QString key)
{
    auto store = KvKeyValueStore::open(storage);
    if (key == keys.customer || key == keys.userToken || key == keys.accessToken)
        co_await migrateCustomerTokens(store);

    if (isCredentialKey(key)) {
        const std::optional<QString> secret = co_await readCredential(key);
        if (secret)
            co_return Json(secret->toStdString());
        std::optional<Json> legacy = store->value(key);
        if (!legacy)
            co_return std::nullopt;
        // A token left in the file by an older version: serve it, then move it.
        store->remove(key);
        if (!legacy->is_string())
            co_return std::nullopt;
        const std::optional<QString> legacyText = kvjson::toQString(*legacy);
        co_await writeCredential(key, legacyText);
        co_return legacy;
    }

    std::optional<Json> value = store->value(key);
    if (key == keys.customer && value && value->is_object()) {
        std::optional<QString> token = co_await readCredential(keys.userToken);
        (*value)["token_user"] = token ? Json(token->toStdString()) : Json(nullptr);
    }
    co_return value;
}

QCoro::Task<> AppLocalStorage::setLocalData(QString key, Json value)
{
    if (isCredentialKey(key)) {
        std::optional<QString> secret;
        if (!value.is_null())
            secret = value.is_string() ? kvjson::toQString(value) : QString::fromStdString(value.dump());
        co_await writeCredential(key, secret);
    }
    Json toStore = value;
    if (key == keys.customer && value.is_object()) {
        std::optional<QString> userToken;
        auto it = value.find("token_user");
        if (it != value.end() && it->is_string())
            userToken = kvjson::toQString(*it);
        co_await writeCredential(keys.userToken, userToken);
        toStore["token_user"] = "";
        toStore["access_token"] = "";
    }

    std::function<void()> write = [key, toStore] {
        if (isCredentialKey(key))
            KvKeyValueStore::open(storage)->remove(key);
        else
            writeOnce(key, toStore);
    };
    co_await writeRetried(key, std::move(write));
}

QCoro::Task<> AppLocalStorage::writeRetried(QString key, std::function<void()> write)
{
    QString lastError;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        try {
            write();
            KvChanges::markDirty(areasOf(key));
            co_return;
        } catch (const std::exception &e) {
            lastError = kvErrorText(e);
        }
        co_await KvDelay::wait(1000);
    }
    throw KvError(lastError);
}

std::optional<std::vector<QByteArray>> AppLocalStorage::listPreOrderTexts()
{
    return KvKeyValueStore::open(storage)->itemTexts(keys.listModelItemPreOrder);
}

QCoro::Task<> AppLocalStorage::setListPreOrderTexts(std::vector<QByteArray> items)
{
    std::function<void()> write = [items] {
        KvKeyValueStore::open(storage)->setItemTexts(keys.listModelItemPreOrder, items);
    };
    co_await writeRetried(keys.listModelItemPreOrder, std::move(write));
}

QCoro::Task<> AppLocalStorage::remove(QString key)
{
    auto store = KvKeyValueStore::open(storage);
    if (isCredentialKey(key))
        co_await writeCredential(key, std::nullopt);
    store->remove(key);
    KvChanges::markDirty(areasOf(key));
}

QCoro::Task<> AppLocalStorage::clearAllData()
{
    auto store = KvKeyValueStore::open(storage);
    store->clear();
    const QStringList credentialKeys = {keys.accessToken, keys.userToken, keys.googleAccessToken,
                                        keys.googleRefreshToken};
    for (const QString &key : credentialKeys)
        co_await writeCredential(key, std::nullopt);
    KvChanges::markDirty(KvChanges::Cart | KvChanges::User);
}

QCoro::Task<std::optional<Json>> AppLocalStorage::storedUserToken()
{
    std::optional<Json> customer = co_await getLocalData(keys.customer);
    if (!customer || customer->is_null())
        co_return std::nullopt;
    if (!customer->is_object())
        co_return Json(nullptr);
    auto it = customer->find("token_user");
    co_return it == customer->end() ? Json(nullptr) : *it;
}

QCoro::Task<Json> AppLocalStorage::storedAccessToken()
{
    std::optional<Json> token = co_await getLocalData(keys.accessToken);
    co_return token ? *token : Json(nullptr);
}

QCoro::Task<UserModel> AppLocalStorage::getUserModel()
{
    const std::optional<Json> stored = co_await getLocalData(keys.customer);
    if (!stored || stored->is_null())
        co_return UserModel{};
    co_return UserModel::fromJson(*stored);
}

QCoro::Task<> AppLocalStorage::setUserModel(UserModel user)
{
    const Json json = user.toJson();
    co_await setLocalData(keys.customer, json);
}

QCoro::Task<UserInfoModel> AppLocalStorage::getUserInfoModel()
{
    const std::optional<Json> stored = co_await getLocalData(keys.userInfo);
    if (!stored || stored->is_null())
        co_return UserInfoModel{};
    co_return UserInfoModel::fromJson(*stored);
}

QCoro::Task<> AppLocalStorage::setUserInfoModel(UserInfoModel info)
{
    const Json json = info.toJson();
    co_await setLocalData(keys.userInfo, json);
}

QCoro::Task<> AppLocalStorage::setShippingAddress(ShippingAddress address)
{
    const Json json = address.toJson();
    co_await setLocalData(keys.shippingAddress, json);
}

namespace {

bool isTopLevel(const ModelItemPreOrder &line)
{
    return line.product.guidParentInPreOrder.isEmpty();
}

} // namespace

QCoro::Task<std::vector<ModelItemPreOrderPtr>> AppLocalStorage::getListPreOrders()
{
    QString failure;
    std::vector<ModelItemPreOrderPtr> lines;
    try {
        const std::optional<Json> stored = co_await getLocalData(keys.listModelItemPreOrder);
        if (stored && !stored->is_null()) {
            if (!stored->is_array())
                throw KvException(QStringLiteral("il carrello non è una lista (%1)").arg(kvjson::kindName(*stored)));
            for (size_t i = 0; i < stored->size(); ++i) {
                auto line = std::make_shared<ModelItemPreOrder>(ModelItemPreOrder::fromJson(
                    JsonIn((*stored)[i], QStringLiteral("listModelItemPreOrder[%1]").arg(i))));
                if (isTopLevel(*line))
                    lines.push_back(std::move(line));
            }
        }
        co_return lines;
    } catch (...) {
        failure = kvCurrentErrorText();
    }
    KvDataLog::start(KvDataLog::CodeLogError_StoreUnreadable,
                     QStringLiteral("Eccezione getListPreOrders. Ecc ") + failure + QStringLiteral(" - stk: "),
                     QStringLiteral("AppLocalstorage"), QStringLiteral("getListPreOrders"));
    qWarning().noquote() << "getListPreOrders:" << failure;
    throw KvException(QStringLiteral("Impossibile caricare il carrello."));
}

QCoro::Task<> AppLocalStorage::setListPreOrders(std::vector<ModelItemPreOrderPtr> lines)
{
    std::vector<QByteArray> items;
    for (const ModelItemPreOrderPtr &line : lines)
        if (line && isTopLevel(*line))
            items.push_back(QByteArray::fromStdString(kvjson::dumpCompact(line->toJson())));
    co_await setListPreOrderTexts(std::move(items));
}

QCoro::Task<> AppLocalStorage::setUserToken(QString token)
{
    const Json value(token.toStdString());
    co_await setLocalData(keys.userToken, value);
}

QCoro::Task<> AppLocalStorage::setMailingList(qint64 value)
{
    const Json json(value);
    co_await setLocalData(QStringLiteral("mailing_list"), json);
}

QCoro::Task<> AppLocalStorage::setUserID_AccessToken_InCrashLytics()
{
    try {
        bool readable = true;
        try {
            (void)co_await getLocalData(keys.accessToken);
        } catch (...) {
            readable = false;
        }
        if (!readable) {
            co_await clearAllData();
            co_return;
        }
        std::optional<Json> customer = co_await getLocalData(keys.customer);
        if (customer && customer->is_object() && customer->contains("id")) {
            const QString id = jsonIdText((*customer)["id"]);
            KvPlatform::crashReporter().setUserIdentifier(id);
            KvPlatform::analytics().setUserId(id);
        }
    } catch (...) {
        qWarning().noquote() << "setUserID_AccessToken_InCrashLytics: " + kvCurrentErrorText();
    }
}

void AppLocalStorage::resetForTests()
{
    memorySecrets().clear();
    s_damageNoticeTaken = false;
    KvKeyValueStore::resetForTests();
}
