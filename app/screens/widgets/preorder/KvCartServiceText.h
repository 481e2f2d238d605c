#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvJson.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The stored text of a cart line with a project, made on the worker pool.
// A book's text is mostly its project's lists (pages, elements, the photo
// tray) and its photos: every item is written on its own, side by side, and
// the items are spliced into the text the record's other members make. The
// bytes are those kvjson::dumpCompact(record.toJson()) gives, byte for byte:
// a compact JSON text is its members' (or items') texts joined by commas.
namespace KvCartServiceText {

// The texts of a book's copy, as the copy made them, and where each item's
// text lies in them: the project's lists in `projectText`, the line's
// photos in `photosText`.
struct ItemTexts {
    QByteArray projectText;
    QByteArray photosText;
    std::vector<kvjson::Span> fullPages;
    std::vector<kvjson::Span> pages;
    std::vector<kvjson::Span> photos;
    std::vector<kvjson::Span> texts;
    std::vector<kvjson::Span> cliparts;
    std::vector<kvjson::Span> tray;
    std::vector<kvjson::Span> linePhotos;
};

// A held book line, with the bytes it is stored as (the text of each of its
// items lies in them) and, when it was copied in this run, its items' texts
// as the copy made them.
struct HeldLine {
    ModelItemPreOrderPtr line;
    QByteArray bytes;
    std::shared_ptr<const ItemTexts> texts;
};

// A project copied as ProjectComposerModel::clone() copies it (each item
// written and read back), with the compact text of the copy's JSON form;
// with `photos`, the text of that photo list too (photosText()), made in
// the same pass. An item stored like its counterpart in `held` (the item at
// its place, else the one of its identifier) takes a copy of that item and
// its stored text instead: reading that text back would give the same.
struct ProjectCopy {
    std::shared_ptr<ProjectComposerModel> project;
    QByteArray text;
    QByteArray photosText;
    std::shared_ptr<const ItemTexts> itemTexts;
};
ProjectCopy copyWithText(const ProjectComposerModel &project, const KvPhotoListPtr &photos = nullptr,
                         const HeldLine &held = {});

// Where the values of the members of the object at `within` in `text` lie
// (in `text`), by quoted key; none when the text there is not one object,
// or when a reader could take another value for a key than this scan: a
// key spelled with an escape (a reader decodes it, so it may name a member
// also given under its plain spelling) or given twice (a reader keeps one
// of them). A stored item found through members that are not known for
// sure is never reused: it might not be the item the cart read.
std::optional<std::map<std::string_view, kvjson::Span>> members(std::string_view text, kvjson::Span within);

// Where the items of the array under `quotedKey` among `members` lie (in
// `text`): no items for a null value, none when the member is missing or
// not an array.
std::optional<std::vector<kvjson::Span>>
memberItems(std::string_view text, const std::map<std::string_view, kvjson::Span> &members, std::string_view quotedKey);

// kvjson::dumpCompact(project.toJson()).
QByteArray projectText(const ProjectComposerModel &project);

// kvjson::dumpCompact(kvphoto::writeList(photos)).
QByteArray photosText(const KvPhotoList &photos);

// kvjson::dumpCompact(line.toJson()) of a line, where `projectText` (when
// not null) is already the text of its project and `photosText` (when not
// null) that of its photo list.
QByteArray lineText(const ModelItemPreOrder &line, const QByteArray *projectText = nullptr,
                    const QByteArray *photosText = nullptr);

} // namespace KvCartServiceText
