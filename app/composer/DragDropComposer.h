#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvElementTypes.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/models/MarginCut.h"
#include "composer/models/ProjectComposerModel.h"
#include "composer/models/modelsDesign/GlobalKeyPreview.h"
#include "composer/models/modelsDesign/SortOptions.h"
#include "composer/widgets/KvPositioned.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CallBackComposer;
class OptionsComposer;
class KvElementPropertiesController;

// The working document of the open project and the handles the editor's
// pieces share. One set per process, used on the UI thread only. Lists are
// replaced, never emptied in place: a list object someone still holds keeps
// its content when the holder moves on to a new one.
class DragDropComposer {
public:
    // The working document.
    static inline ComposerPageListPtr listFullPagesComposer = std::make_shared<ComposerPageList>();
    static inline ComposerPageListPtr listPagesComposer = std::make_shared<ComposerPageList>();
    static inline KvPhotoComposerListPtr listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    static inline KvTextComposerListPtr listTextComposerInPage = std::make_shared<KvTextComposerList>();
    static inline KvClipartComposerListPtr listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
    static inline KvPhotoListPtr listKvPhoto = std::make_shared<KvPhotoList>();

    // Position, selection and panel.
    static inline qint64 indexCurrentPage = 0;
    static inline KvElementComposerPtr selectedElementComposer;
    static inline qint64 panelCodeComposer = 1;

    // Copy buffers; they survive clearAllData.
    static inline KvPhotoComposerList listKvPhotoComposerForCopy;
    static inline KvTextComposerPtr kvTextComposerForCopy;

    // Undo history: snapshots oldest first, the current position and the MD5
    // of the last snapshot pushed.
    static inline std::vector<ProjectComposerModel> listUndoRedo;
    static inline qint64 indexUndoRedo = 0;
    static inline std::optional<QString> md5UndoRedo;

    // Saved state.
    static inline bool isProjectSaved = false;
    static inline bool isFirstRepaintDone = false;
    // Counts the changes that make the project unsaved. A save takes it when
    // it copies the document and marks the project saved only when it has
    // not moved since: an edit made while the save ran is not in the store.
    static inline quint64 documentEdits = 0;
    // The working document changed, whoever changed it: the project is
    // unsaved, and the counter moves. Every mark of KvChanges::Document
    // outside a KvChanges::NotAnEdit scope comes here.
    static void documentChanged();
    // An editor holds the working document and it has changes the store
    // lacks: leaving that editor would drop them.
    static bool hasUnsavedWork();

    // Page geometry, written by the page fit.
    static inline double scalePageComposer = 1.0;
    static inline double scalePageQuality = 1.0;
    static inline MarginCutPtr marginCutPage;
    static inline MarginCutPtr marginCutCover;
    static inline bool isSizeLogDone = false;

    // Records and handles of the open editor.
    static inline std::shared_ptr<CallBackComposer> callBackComposer;
    static inline std::shared_ptr<OptionsComposer> optionsComposer;
    static inline std::shared_ptr<KvElementPropertiesController> elementPropertiesController;
    static constexpr size_t kTextPoolSize = 50;
    static inline std::vector<GlobalKeyPreview> listGlobalKeyPreview_Text;

    // Identity of the open project.
    static inline std::optional<QString> currentFolderProject;
    // Set by the editor when it starts (the project's stamp, or the running
    // application's long version text); empty after clearAllData.
    static inline QString KvFullVersion;
    static inline QString importedFolderProject;

    // Choices that outlive the editor screen.
    static inline std::optional<SortOptions> sortOptionPhotosUsed;
    static inline std::optional<SortOptions> sortOptionPhotosOrder;
    static inline QString lastChangedLayoutGuid;

    // A project takes the working lists (the same objects).
    static void workingListsInto(ProjectComposerModel &project);

    // --- the working document as a whole ----------------------------------
    // Everything the working document is: its lists, the photo tray, the page
    // and its fit, its folder and version, margins, the saved mark and the
    // edits count, the undo history and the text pool. What clearAllData
    // empties, and restoreDocument gives back, is listed here and nowhere else.
    struct DocumentCopy {
        ProjectComposerModel lists;
        // The tray is shared with the screens that add photos to it: the
        // list itself, and how many photos it held when the copy was taken.
        KvPhotoListPtr photos;
        size_t photoCount = 0;
        qint64 page = 0;
        double scalePage = 1.0;
        double scaleQuality = 1.0;
        std::optional<QString> folder;
        QString fullVersion;
        MarginCutPtr marginPage;
        MarginCutPtr marginCover;
        bool sizeLogDone = false;
        bool saved = false;
        bool firstRepaintDone = false;
        quint64 edits = 0;
        std::vector<ProjectComposerModel> undo;
        qint64 undoIndex = 0;
        std::optional<QString> undoMd5;
        std::vector<GlobalKeyPreview> textPool;
    };
    // A deep copy: an editor that sets itself up on the document (fits,
    // repairs elements in place) changes nothing of it.
    static DocumentCopy copyOfDocument();

    // What a test or a benchmark puts into the document between its steps,
    // as no road of the application may: the editor's door installs and
    // empties the document once its holder let go.
    static void clearForTests() { clearAllData(); }
    static void installForTests(const ProjectComposerModel &project) { installWorkingLists(project); }

    // --- who holds the working document -----------------------------------
    // One editor at a time holds the document. When the document is cleared,
    // or another editor takes it, the editor that held it is told at once:
    // it must never be shown again, since it would show, and could save, a
    // document it no longer holds. An editor that continues the same book
    // takes it handed on: the work goes on there, and nothing is dropped.
    enum class Taking { Anew, HandedOn };
    using DocumentLost = std::function<void(Taking how)>;
    static void takeDocument(const void *holder, DocumentLost onLost, Taking how = Taking::Anew);
    // The holder goes away on its own: nobody is told anything.
    static void releaseDocument(const void *holder);
    static bool holdsDocument(const void *holder);
    // Empties the undo history (not the MD5 of the last snapshot).
    static void clearListUndoRedo();

    // The kind of the selected element.
    static KvElementTypes getKvSelectedElementTypes();
    // The lowest or highest z-index over every element of the project,
    // starting from 0.0.
    static double getZindexElementsInPage(ZIndexTypes which);

    // --- the element stack of the current page --------------------------
    // Receives the stack of free elements and whether to push an undo snapshot.
    using StackCallback = std::function<void(const KvElementStack &stack, bool saveListUndoRedo)>;

    static ComposerPagePtr currentPage();
    // Marks the selected element on the current page and returns the free
    // elements in drawing order: photos by ascending z-index, then designs,
    // then texts; background photos and photos and texts in layout boxes are
    // drawn by the page's lower layer. Also takes the saved flag away from
    // every repaint after the first one of an editor.
    static KvElementStack buildElementStack(const KvElementComposerPtr &selected);
    // buildElementStack, then the callback on the next turn of the event loop
    // (callers finish their own steps first).
    static void repaintElementsInPage(const KvElementComposerPtr &selected, StackCallback callback,
                                      bool saveListUndoRedo = true);
    // Gives the element a page, a new identity and default sizes and inserts
    // it at `position` (appends when negative).
    static void addElementInPage(qint64 pageIndex, qint64 position, const KvElementComposerPtr &element,
                                 StackCallback callback, bool invokeRepaintElementsInPage = true);
    // Removes every element of the page and leaves it an empty layout.
    static void removeAllElementsInPage(qint64 pageIndex, StackCallback callback);

    static bool pageHasBackgound();
    static bool hasBorderAllPhoto();
    static bool hasShadowAllPhoto();
    static KvTextComposerPtr getKvTextLayout(const QString &guid);
    static KvPhotoComposerPtr getKvPhotoLayout(const QString &guid);

    // --- element rendering rules ------------------------------------------
    // The geometry an element is drawn with. A free cropped photo shows the
    // aspect of its crop; a crop or thumbnail without size keeps the stored one.
    static KvElementComposer _extract_data_KvElementComposer(const KvElementComposer &element);
    // The low-resolution rule: stores 1 in checkQuality when the photo has
    // fewer pixels than its printed size needs on the current page.
    static void doNeedToshowWarning(KvPhotoComposer &photo);
    // The pool key of a text element (a free entry is taken when it has none);
    // empty when the pool is full.
    static QString textPoolKey(const QString &guid);
    // Fifty fresh entries, all free, as the editor opens.
    static void resetTextPool();
    // Frees every entry for the texts of the page shown next; the entries
    // keep their keys, so a page change draws no new identifiers.
    static void freeTextPool();

    struct TextStyle {
        QFont font;
        QColor color;
        QColor background;
        Qt::Alignment alignment = Qt::AlignHCenter;
        double pixelSize = 16;
    };
    // The style of a text; an empty size is stored as "0" and an unknown
    // family is replaced by the fallback family in `properties`.
    static TextStyle getTextWithProperties(TextProperties &properties);
    // The size a style is drawn at, in on-screen pixels of its page (an
    // empty, unreadable, zero or negative size is drawn at 16).
    static double drawnTextSize(const TextProperties &properties);
    // The style's size multiplied by `factor`, written back as decimal text:
    // a page shown larger or smaller draws its texts in proportion.
    static void scaleTextSize(TextProperties &properties, double factor);

    // Back to the values at process start.
    static void resetForTests();

private:
    // Only the editor's door installs or empties the whole document (a made
    // project, a cart line, a new design), once the editor holding it let it
    // go; the undo steps of that editor, and its hand-over to the cart,
    // replace the document they hold.
    friend class ComposerScreen;
    friend class ComposerHandOver;
    friend class ComposerCartHandOver;
    friend class StaticFunctionComposer;
    // The five page and element lists of the working document, all at once:
    // the project's own list objects become the working lists (no copies).
    static void installWorkingLists(const ProjectComposerModel &project);
    // Resets the working document and the project's identity; the copy
    // buffers, the saved flag, the callback and options records and the
    // panel choices stay. The editor that held the document loses it.
    static void clearAllData();
    // The document becomes the copy again (its lists are the copy's from then
    // on); the selection is dropped. Photos added to the tray since the copy
    // was taken are not in the store: the project is then unsaved.
    static void restoreDocument(DocumentCopy copy);
    static void documentLeavesHolder(Taking how);
    static inline const void *s_documentHolder = nullptr;
    static inline DocumentLost s_documentLost;
};
