#pragma once

#include "composer/models/ProjectComposerModel.h"
#include "utils/KvError.h"
#include "utils/KvJson.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The project store and the document operations on the open project; never
// instantiated.
class StaticFunctionComposer {
public:
    StaticFunctionComposer() = delete;

    // --- project list store ----------------------------------------------
    // Writes the whole list under "project_list". Throws on failure, leaving
    // the stored list as it was.
    static QCoro::Task<> setProjectStorage(std::vector<Json> projects);
    // The raw value under "project_list", or none. Throws when the store file
    // cannot be read.
    static QCoro::Task<std::optional<Json>> getProjectStorage();
    // Every readable stored project, newest save date first (same date: stored
    // order). Unreadable items are logged (-665) and left out. Throws KvError
    // "Impossibile caricare i progetti" (logged -666) when the list itself
    // cannot be read. The projects are read side by side on the worker pool;
    // with `offThread` the caller's turn is given up meanwhile (for screens
    // that only show the list), else the UI thread waits for them.
    static QCoro::Task<std::vector<ProjectComposerModel>> LoadAllProject(bool offThread = false);
    // The stored project of that folder, or none (also on any failure).
    // Reading installs nothing: only the editor's door puts a project into
    // the working document.
    static QCoro::Task<std::optional<ProjectComposerModel>> LoadProject(QString folderName);
    // A stored project to open in the editor: `project` as LoadProject gives
    // it (the door makes its lists the working document's), and `asStored`,
    // the same project as read, sharing nothing with it, which the editor
    // keeps while it fits the working document in place.
    struct OpenedProject {
        ProjectComposerModel project;
        ProjectComposerModel asStored;
    };
    // A project stored without a folder (as an earlier version saved designs
    // made without photos) is given one of its own as it opens, and the
    // store names it from then on: it can be previewed, saved and ordered
    // like any other, and photos added to it land in a folder it names.
    static QCoro::Task<std::optional<OpenedProject>> OpenProject(QString folderName);
    // The stored project without a folder that OpenProject("") opens is
    // stored under `folder` from now on; false when there is none or the
    // store could not be written.
    static QCoro::Task<bool> storeUnderFolder(QString folder);
    // Number of items stored in the list, readable or not (0 when none); -1
    // when the list itself cannot be read. Start-up decisions that delete
    // files rest on it, not on the readable projects alone.
    static QCoro::Task<qint64> countStoredProjects();

    // --- saving and undo snapshots ----------------------------------------
    // What the editor hands to a save: the mode, the project's identity and
    // choices, and the canvas sizes. The page and element lists come from the
    // editor's working document.
    struct SaveProjectArgs {
        bool undo = false;
        QString projectName;
        QString folderName;
        KvPhotoListPtr photos;
        // The product and every choice the project was made with.
        ProjectChoices choices;
        double wCopComposer = 0.0;
        double hCopComposer = 0.0;
        double wPageComposer = 0.0;
        double hPageComposer = 0.0;
        std::optional<bool> autoSave;
        // When given, a write that fails leaves here why, in words for the
        // customer ("la cartella dei documenti … è di sola lettura.").
        std::shared_ptr<QString> failureReason;
    };
    // A save that would put a document without pages in place of a stored
    // project with pages throws this, and the store stays as it was: such a
    // document can only come from an editor that lost its work.
    class SaveRefused : public KvError {
    public:
        using KvError::KvError;
    };
    static inline const QString emptySaveRefusedText =
        QStringLiteral("Il progetto salvato ha delle pagine: un progetto vuoto non lo sostituisce.");
    // Builds the project from the editor's lists. With `undo` it pushes a
    // snapshot (at most 20, none when nothing in the pages or elements
    // changed) and yields true; otherwise it writes the project into the list
    // (replacing the one with the same folder, keeping its date and ordered
    // count) and yields whether the write succeeded. An unreadable list throws.
    // A write copies the document before it first gives up the caller's turn
    // (edits made later reach the next save), makes its text and writes the
    // store's file on workers, and takes its turn after every save asked for
    // before it, so an older document never lands over a newer one.
    static QCoro::Task<bool> SaveProject(SaveProjectArgs args);
    // One line per visible page without any element; empty when complete.
    static QCoro::Task<QString> checkProjectIsCompleted();
    static void removeAllSelectedAndMultiselected();
    // Undo and redo: moves the current snapshot by `step` (within the list)
    // and makes a copy of it the working document, so later edits never reach
    // the stored snapshot. False when there is nowhere to move.
    static bool moveUndoRedo(qint64 step);

    // --- selection, pages, copy and paste ----------------------------------
    // The editor's add-element operation: the element and whether to redraw.
    using AddElement = std::function<void(const KvElementComposerPtr &, bool invokeRepaintElementsInPage)>;
    static void swapSelectedPhotoAndMultiselected(const KvPhotoComposerPtr &photo);
    static void deselectMultiPhoto();
    static void deselectAllPhotos();
    static bool isMultiSelection();
    static void AddPage(QWidget *context, const std::function<void()> &done);
    static void DeletePage(QWidget *context, const std::function<void()> &done);
    static void copyElementsSelected(QWidget *context);
    static QCoro::Task<> pasteElementsSelected(AddElement add);
    static QCoro::Task<> checkComposerAlert(QWidget *context, std::function<QCoro::Task<>(bool)> goOn);

    // --- automatic composition and format changes -------------------------
    // Lays out the free inner pages and fills empty photo boxes with the
    // photos no page uses yet.
    static QCoro::Task<> selfComposition(std::vector<KvPhotoPtr> photos, std::vector<LayoutOfPage> layouts);
    static QCoro::Task<std::vector<LayoutOfPage>> _layoutSequenceManagement(std::vector<LayoutOfPage> layouts,
                                                                            qint64 photoCount, qint64 pageCount);
    static bool _isEmptyPages(const ComposerPageModel &page);
    // Uniform whole number below the bound; tests install a seeded source.
    using RandomSource = std::function<qint64(qint64 bound)>;
    static void setRandomSource(RandomSource source);
    // Moves the project's layouts and in-layout photos onto the pages of
    // another product; false after a failure (logged). `newPages` is written
    // in place before the first suspension (the task never awaits).
    static QCoro::Task<bool> chageProductComposer(ComposerPageList &newPages, ComposerPageList oldPages);
    static void _recalculateElement(ElmentDimension &box, double factor);
    static void _recalculateElement(KvElementComposer &element, double factor);
    // Fits the elements of an imported project to this editor's page area.
    static void changeRatioElements(ProjectComposerModel &project, double areaWidth, double areaHeight);
    // Fits the free elements of the working document to the size each page
    // has in this page area, from the size its ratios say it had when they
    // were placed, and sets the ratios to the present size.
    static void fitFreeElementsToArea(double areaWidth, double areaHeight);

    // --- clone, delete, export and import ---------------------------------
    // Copies the project under a new name into a new folder, with every file
    // it references inside its own folder. True when the list was written.
    static QCoro::Task<bool> CloneProject(ProjectComposerModel project, QString newName);
    // Removes the project from the list, then (only after that write
    // succeeded) deletes its folder unless a cart line, a child line or
    // another stored project still uses it. False when the write failed.
    static QCoro::Task<bool> DeleteProject(ProjectComposerModel project);
    // The cart lines with their child lines, flat. Throws KvError
    // "Impossibile caricare il carrello." when the cart cannot be read.
    static QCoro::Task<std::vector<std::shared_ptr<ProjectComposerModel>>> projectsInCart();
    static QCoro::Task<QString> ExportProject(QString archiveName, ProjectComposerModel project);
    static QCoro::Task<QString> ImportProject();
    static QCoro::Task<QString> convertImagePathToBase64(QString path);

    // The date texts written by save (padded) and by clone and import (not).
    static QString todayPadded();
    static QString todayUnpadded();
    // Calendar date of a stored "day/month/year"; invalid when it is not one.
    static QDate parseProjectDate(const QString &dataProject);

    // One stored item: its stored text, what reading it found and, when asked
    // for, the project. Every item that keeps its text is written back as it
    // is, byte for byte, read or not; an item without text is written from
    // its project.
    struct StoredItem {
        QByteArray text;
        std::optional<ProjectComposerModel> project;
        bool readable = false;
        QString folder;
        QString dataProject;
        qint64 orderedCount = 0;
    };
    // Every stored item in stored order; unreadable ones are logged (-665).
    // Without `withProjects` only the verdicts are taken, from earlier reads
    // of the same texts where there were any.
    // The projects are read side by side on the worker pool. With
    // `offThread` the caller's turn is given up meanwhile: only for readers,
    // never inside a read-change-write of the list, which must not let
    // another one in between.
    static QCoro::Task<std::vector<StoredItem>> loadStoredItems(bool withProjects = true, bool offThread = false);
    static bool _checkListUndoRedo(const ProjectComposerModel &snapshot);
    static QCoro::Task<> writeStoredItems(std::vector<StoredItem> items);
    // The same, with the store's file and the cards index written on workers
    // while the caller's turn is given up. The list in memory is changed at
    // once, so a read-change-write that comes next starts from it. Throws,
    // as writeStoredItems, when the file cannot be written.
    static QCoro::Task<> writeStoredItemsOffThread(std::vector<StoredItem> items);
};
