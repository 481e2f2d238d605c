#pragma once

#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartServiceText.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The customer's cart for the whole run. Every change of the stored cart
// goes through here as one read-modify-write of the store, one after the
// other in the order they were asked for, so no screen ever writes back a
// list it read before somebody else's change. After each change the views
// hear KvChanges::Cart and read lines().
//
// The stored list is held line by line: while the store still holds the
// very texts the service last read or wrote, a change starts from the lines
// it already has, works on fresh copies of the lines it may alter, and
// stores only those anew; every other line goes back as its stored bytes.
// The upload's per-photo results are not written into the store: each is
// appended to a journal beside it (uploadJournalPath()), which the next read
// of the stored cart applies and the next write of the cart folds in. They
// are the one change made to the held photos in place (the views see the
// marks at their next read), so a result costs the same in a short line as
// in a long one.
class KvCartService : public QObject {
    Q_OBJECT
public:
    using Cart = KvCartRules::Cart;
    using Lines = KvCartRules::Lines;
    // The places of the top-level lines a change may alter: they are handed
    // to it as copies. Without it, every line is.
    using Touches = std::function<std::vector<size_t>(const Cart &)>;

    static KvCartService &instance();
    // Forgets the lines held in memory and every waiting operation.
    static void resetForTests();

    static const QString unreadableTitle;

    // What an operation did.
    struct Outcome {
        // The change reached the store (false also when there was nothing to change).
        bool stored = false;
        // Texts for the user: unreadable stored lines, an accessory line whose
        // parent had gone, a failed write.
        QStringList messages;
        // The identifier of the line the operation placed (merge).
        QString lineId;
    };

    // The top-level lines as last read or written (accessory lines inside),
    // read-only: the stored texts the next write reuses are those of these
    // very objects, so a line changes only through the operations below,
    // which work on the cart's own copies. A caller that needs a line to
    // change takes a copy (KvCartRules::copyOf). The photos, the project and
    // the accessory lines a line points to are the cart's as well and are
    // never changed in place either (a pointer's constness does not reach
    // them).
    const Lines &lines() const { return m_lines; }
    // The lines with each accessory line after its parent.
    Lines flatLines() const;

    // Reads the stored cart afresh (waiting for earlier changes).
    QCoro::Task<Outcome> reload();
    // Puts a new or edited line into the cart by the cart's rules and stores
    // it; without a line the stored cart is only read and written back. The
    // given line is not changed: the cart keeps a copy.
    QCoro::Task<Outcome> merge(ModelItemPreOrderPtr line);
    // Copies of a line or accessory line; below 1 is refused.
    QCoro::Task<Outcome> setCopies(QString lineId, qint64 copies);
    // Removes a top-level line with its accessory lines, or one accessory
    // line. Only once the cart without it is stored, the project folders it
    // used are deleted, unless a saved project or another line still uses
    // them.
    QCoro::Task<Outcome> deleteLine(QString lineId);
    // Any other change of one line or accessory line (the upload's state).
    QCoro::Task<Outcome> updateLine(QString lineId, std::function<void(ModelItemPreOrder &)> change);

    // The upload's results for one photo of a line: its server identifier
    // and failure state, written to every copy of that photo the line holds
    // (its photo list, its project's tray and photo elements).
    struct PhotoState {
        QString photoGuid;
        qint64 photoId = 0;
        qint64 inError = 0;
        QString lastError;
    };
    QCoro::Task<Outcome> setPhotoStates(QString lineId, std::vector<PhotoState> states);
    // The upload's results for a whole line, by where each photo sits: a
    // photo of the stored line takes the server identifier and failure
    // state of the uploaded record that stands at the same place for the
    // same picture (identifier, element and file), so a line edited
    // meanwhile keeps its other photos. A converted project replaces the
    // line's earlier converted one.
    struct UploadMark {
        qint64 photoId = 0;
        qint64 inError = 0;
        QString lastError;
    };
    struct UploadState {
        QHash<QString, UploadMark> photos; // the line's photo list
        QHash<QString, UploadMark> tray; // its project's tray
        QHash<QString, UploadMark> elements; // its project's photo elements
        std::optional<KvPhoto> converted;
    };
    static QString uploadKey(const KvPhoto &photo);
    // A converted project file is the server's, never a local file.
    static bool isConvertedPhoto(const KvPhoto &photo);
    QCoro::Task<Outcome> setUploadState(QString lineId, UploadState state);
    // A photo deleted on the prints screen leaves the cart's first line of
    // that format (`idProduct`), matched by its identifier (a rotated photo
    // has a new file); a line left without photos leaves the cart.
    QCoro::Task<Outcome> removePrintsPhoto(qint64 idProduct, QString photoGuid);
    // Any other change of the list as one turn; `change` returns false when
    // it changed nothing.
    QCoro::Task<Outcome> change(std::function<bool(Cart &)> change);
    // Empties the cart (after the hand-over to the web shop).
    QCoro::Task<Outcome> clear();
    // Makes the copy of the project's page previews that a composed line
    // `lineId` is handed over with (KvLineCopies::make), on a worker, in a
    // turn of its own: the archive's path, or the empty text. Until a stored
    // line names it, it counts as named for the rest of the run, so nothing
    // removes it before its line is stored.
    QCoro::Task<QString> makeLineCopy(QString folderProject, QString lineId);
    // Every change that leaves a composed line's archive named by no stored
    // line removes that line's copy (KvLineCopies) once the change is stored;
    // this removes the copies of one project that never reached the cart (a
    // hand-over left half way). Neither removes anything while the stored
    // cart cannot be read whole.
    QCoro::Task<> removeUnnamedCopies(QString folderProject);

    // The stored cart read line by line: readable lines are kept, the raw
    // value is set aside (AppLocalStorage::keys.listModelItemPreOrderAside) when any line could not be read.
    struct ReadResult {
        Cart lines;
        qint64 unreadable = 0;
        QStringList messages;
        // False when writing would lose stored lines that were not set aside.
        bool writable = true;
        // Lines were given what they lacked (an identifier): worth storing.
        bool repaired = false;
        // Each line is the stored item at its place, unchanged.
        bool asStored = false;
    };
    static QCoro::Task<ReadResult> readStored();
    // The file of upload results not yet folded into the stored cart.
    static QString uploadJournalPath();

private:
    KvCartService() = default;

    class Turn;
    // Waits until every operation asked for earlier has ended.
    QCoro::Task<> acquire();
    void release();
    struct TurnGuard;

    // One turn: read, `change` (false: nothing to store), write, then
    // `afterStored` (only when the write succeeded) before the next turn.
    using AfterStored = std::function<QCoro::Task<>(Cart)>;
    // The journal record of what a change did (empty: it changed nothing).
    // With one, the change is appended to the journal instead of rewriting
    // the store, while the lines held are the stored ones.
    using Journal = std::function<QByteArray()>;
    // With `framesOnly` the lines `touches` names are copied without their
    // photos and project (KvCartRules::frameOf): for a change that never
    // alters those in place.
    // A project and photo list copied for a change together with the texts
    // they are stored as: the write of that change splices the texts in.
    struct PreparedProject {
        std::shared_ptr<const ProjectComposerModel> project;
        QByteArray text;
        KvPhotoListPtr photos;
        QByteArray photosText;
        std::shared_ptr<const KvCartServiceText::ItemTexts> itemTexts;
    };
    QCoro::Task<Outcome> modify(std::function<bool(Cart &, Outcome &)> change, AfterStored afterStored = {},
                                Touches touches = {}, Journal journal = {}, bool framesOnly = false,
                                std::shared_ptr<const PreparedProject> prepared = {});
    // The stored cart: the lines held when the store is as last seen, else
    // read afresh.
    QCoro::Task<ReadResult> readCurrent();
    ModelItemPreOrderPtr copyOfLine(const ModelItemPreOrderPtr &line) const;
    // The held book `line` replaces, with its stored bytes, when they are
    // known.
    KvCartServiceText::HeldLine heldBook(const ModelItemPreOrder &line) const;
    // Keeps the book texts of the lines still stored as they were, and those
    // of `copied`, the book just copied and stored.
    struct BookTexts;
    void keepBookTexts(std::optional<std::pair<const ModelItemPreOrder *, BookTexts>> copied);
    struct WrittenLine;
    // The held lines by identifier and the held photos' texts by photo
    // identifier, made at most once per write.
    struct HeldIndex;
    QCoro::Task<bool> write(const Cart &cart, Outcome &outcome, const PreparedProject *prepared = nullptr);
    // A changed line's stored text, byte for byte what its JSON form
    // serialises to, except that photos held before keep their stored text.
    WrittenLine lineText(const ModelItemPreOrderPtr &line, HeldIndex &held, const PreparedProject *prepared) const;
    // The held line `line` takes the place of (the one of its identifier).
    ModelItemPreOrderPtr heldLineOf(const ModelItemPreOrder &line) const;
    struct PhotoText;
    // The held text a photo of a changed line may go back as: that of the
    // photo at its place in the line it replaces, else that of a held photo
    // of its identifier; none for a photo added after the held line's ones.
    const PhotoText *heldText(const KvPhoto &photo, size_t place, const KvPhotoList *heldPhotos,
                              HeldIndex &held) const;
    // Appends `record` to the upload journal and holds `cart` as stored;
    // false (nothing held) when it could not be appended.
    bool journalChange(const Cart &cart, const QByteArray &record);
    void forgetStored();
    // The stored text of every photo of the held lines without a project,
    // found in their bytes the first time a changed line needs them.
    void learnPhotoTexts(const Cart &held);
    // Keeps the photo texts of `stored` (and `written`, the lines just
    // written with the places of their photos) and forgets the others.
    void keepPhotoTexts(const Cart &stored, const std::vector<WrittenLine> &written);
    // Sets the upload marks of `state` on the photos of `line` where they
    // stand, without copying the line (`changed` receives the marks that
    // differed). The line's stored bytes and the changed photos' texts are
    // dropped, so the next write serialises them anew.
    bool markInPlace(const ModelItemPreOrderPtr &line, const UploadState &state, UploadState &changed);
    static QCoro::Task<> removeUnusedFolders(ModelItemPreOrderPtr removed, Cart remaining);
    void publish(Cart lines);

    Lines m_lines;
    // The item texts the store held after the last read or write, the lines
    // they hold and each line's bytes.
    std::optional<std::vector<QByteArray>> m_storedTexts;
    Cart m_storedLines;
    QHash<const ModelItemPreOrder *, QByteArray> m_lineBytes;
    // The item texts of the books copied into the cart in this run, with
    // the bytes their lines were stored as: they are the line's only while
    // those are still its bytes.
    struct BookTexts {
        QByteArray lineBytes;
        std::shared_ptr<const KvCartServiceText::ItemTexts> texts;
    };
    QHash<const ModelItemPreOrder *, BookTexts> m_bookTexts;
    // A held photo's text inside the bytes of the line that holds it. Held
    // photos are changed in place only by upload marks, which drop the
    // photo's entry; every other change works on copies, so the text stays
    // the photo's for as long as it is held. The entry keeps the photo
    // alive, so its address cannot be taken by another one.
    struct PhotoText {
        KvPhotoPtr photo;
        QByteArray lineBytes;
        qsizetype begin = 0;
        qsizetype size = 0;
    };
    QHash<const KvPhoto *, PhotoText> m_photoTexts;
    // Where the photos of the line the upload marks last sit, by their
    // upload key; the index keeps the line alive, so its address cannot be
    // taken by another one.
    struct UploadIndex;
    std::shared_ptr<UploadIndex> m_uploadIndex;
    QSet<const ModelItemPreOrder *> m_photoTextLines;
    bool m_storedKnown = false;
    // The line copies made in this run that no stored line names yet.
    QSet<QString> m_madeCopies;
    bool m_busy = false;
    std::deque<std::shared_ptr<Turn>> m_waiting;
    quint64 m_generation = 0;
};
