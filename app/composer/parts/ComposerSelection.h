#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerPageDrawing;
class ComposerTasks;

// Selecting an element of the page (with Command-click multi-selection),
// clearing the selection, adding elements, and taking back the elements
// that panels, menus and header bars changed. The panel, the transform box,
// the style panels and the undo history follow the selection by signal.
class ComposerSelection : public QObject {
    Q_OBJECT
public:
    // The page drawing, the editor's running work, its arguments and the
    // current page's fit as they stand.
    struct Deps {
        ComposerPageDrawing &drawing;
        ComposerTasks &tasks;
        const ComposerArgs &args;
        const PageFit &pageFit;
    };

    explicit ComposerSelection(Deps deps, QObject *parent = nullptr);

    void callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselectMultiPhoto = true,
                                    bool invokeRepaint = true);
    // A tap on the page: the texts are rendered, the selection cleared and
    // the page repainted.
    void onTapInPage(bool reloadStackElementsPage = true, bool saveListUndoRedo = true);
    QCoro::Task<> onTapInPageTask(bool reloadStackElementsPage, bool saveListUndoRedo, bool countsAsChange = true);
    // Puts the element into the current page and selects it.
    void addElementInPage(const KvElementComposerPtr &element, bool invokeRepaint = true);
    // An element given back by a panel or menu, with how it changed.
    void callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update);
    void callBackRefheshElementProperties(const KvPhotoComposerPtr &photo);
    void callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo);
    void callBackSetBackGroundFromKvPhoto(const KvPhoto &photo);
    void callBackSetLayoutInPage(bool repaint = false);
    void callBackCropPhotoInPage(const KvElementComposerPtr &element);
    // The toolbar's alignment and sizing commands on the multi-selection.
    void alignSelected(composergeometry::AlignCommand command);

Q_SIGNALS:
    // The selected element changed: the style panels show it.
    void selectionChanged();
    // The element selected wants its panel open.
    void panelRequested(ComposerPanel panel);
    // A free element was selected: the transform box goes round it.
    void transformBoxRequested(const KvElementComposerPtr &element);
    // The selection went: the transform box lets its element go.
    void transformBoxReleased();
    // A change the undo history takes a snapshot of.
    void undoSnapshotRequested();

private:
    void repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo = true,
                                 bool countsAsChange = true);

    Deps m_deps;
    // Counts the selections: a clearing that waited for the texts gives way
    // to a selection made meanwhile.
    quint64 m_selectionGeneration = 0;
};
