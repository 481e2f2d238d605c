#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include <QByteArray>

#include <memory>

// The stored text of a cart line with a project, made on the worker pool.
// A book's text is mostly its project's lists (pages, elements, the photo
// tray) and its photos: every item is written on its own, side by side, and
// the items are spliced into the text the record's other members make. The
// bytes are those kvjson::dumpCompact(record.toJson()) gives, byte for byte:
// a compact JSON text is its members' (or items') texts joined by commas.
namespace KvCartServiceText {

// A project copied as ProjectComposerModel::clone() copies it (each item
// written and read back), with the compact text of the copy's JSON form;
// with `photos`, the text of that photo list too (photosText()), made in
// the same pass.
struct ProjectCopy {
    std::shared_ptr<ProjectComposerModel> project;
    QByteArray text;
    QByteArray photosText;
};
ProjectCopy copyWithText(const ProjectComposerModel &project, const KvPhotoListPtr &photos = nullptr);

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
