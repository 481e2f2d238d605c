#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/ProjectChoices.h"
#include "screens/PhotoIntakeArgs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ProjectComposerModel;

// What the page editor is opened with. Kept apart from the editor's class so
// that the screens opening it need none of the editor's declarations. The
// product and the choices made for it are the base record.
struct ComposerArgs : ProjectChoices {
    // 1: compose automatically once the design is loaded (when there are
    // photos); any other value opens the pages as they are.
    qint64 compositionMode = 0;
    QString folderProject;
    QString kvFullVersion; // empty: the running version
    KvPhotoListPtr photoList = std::make_shared<KvPhotoList>();
    // The cart line this editor was opened for ("Modifica" in the cart),
    // whose place its "Aggiungi al carrello" takes. It belongs to the
    // editors of that book alone: the one opened from the line and those that
    // continue it (its own "Aggiungi foto", a format change). Every way in
    // that opens another book (the home strip, the projects screen, a
    // product, the photo intake from the shop) opens without one and adds a
    // line of its own.
    std::optional<QString> guidInPreOrder;
    // What the working document becomes as the editor opens; only the
    // editor's door (ComposerScreen::open) puts it there.
    enum class Document {
        // A new design: the editor starts from an empty document.
        New,
        // A made project (a saved project, a cart line): `madeProject`'s
        // pages become the document.
        Made,
        // The same book goes on (photos added from its editor, another
        // format): the document and its unsaved work are handed on, once
        // the new editor stands.
        Continued,
    };
    Document document = Document::New;
    // The editor whose book a `Continued` editor goes on with. The book is
    // that editor's as long as it holds the working document; once it
    // closed, the road opens a new book.
    QPointer<QWidget> continuedFrom;
    // How many photos the tray held when the editor opened its intake: the
    // intake adds to that same list, and what it added is not in the store.
    std::optional<size_t> photosBefore;
    // The made project the door installs; nobody else holds its lists.
    std::shared_ptr<ProjectComposerModel> madeProject;
    // The project as the store holds it, when the opener has just read it
    // from there: the editor keeps it as its own copy rather than reading
    // the store again. It shares nothing with the working document, and the
    // editor takes it once.
    std::shared_ptr<ProjectComposerModel> storedProject;
    // The working document is a made project as it was stored (a saved
    // project, a cart line's project): the editor opens it saved when the
    // store holds it. A document that carries more than the store (photos
    // just added, a new format) opens unsaved.
    bool documentAsStored = false;

    // The one way to reopen a made project: its pages as they are (on a copy
    // of its own), with every choice it was made with (options, themes,
    // garment), so that a save or a cart line keeps them all.
    // `guidInPreOrder` names the cart line the project is edited for, if any.
    static ComposerArgs fromProject(const ProjectComposerModel &project,
                                    std::optional<QString> guidInPreOrder = std::nullopt);
    // The same for a project just read from the store
    // (`StaticFunctionComposer::OpenProject`), which nobody else holds, with
    // the copy of it as read for the editor to keep.
    static ComposerArgs fromStoredProject(ProjectComposerModel project, ProjectComposerModel asStored);
    // The one way to open an editor from the photo intake: a new book, with
    // the intake's product, photos and choices, in `folder`, for the running
    // version; or, when an editor opened the intake, that editor's own
    // arguments whole (every choice, its cart line, its folder and version)
    // with the intake's photos, so that no rule of the intake for new books
    // reaches the book it continues.
    static ComposerArgs fromIntake(const PhotoIntakeArgs &intake, const QString &folder, qint64 compositionMode);
    // What the photo intake opened from the editor `editor` with these
    // arguments is given: the product and choices for its screens, and the
    // editor's arguments to continue the book with.
    PhotoIntakeArgs forIntake(QWidget *editor) const;
    // The same project in another format: every choice and the photos kept,
    // the pages opened as they are, the document handed on. An editor opened
    // from a cart line stays that line's editor in the new format, so its
    // "Aggiungi al carrello" replaces the line; any other editor names no
    // line.
    ComposerArgs inFormat(ProductDetailsModel product, ProductVariationsModel variant, QWidget *editor) const;
};
