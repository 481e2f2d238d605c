#pragma once

#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerScreen;

// Selecting an element of the page (with Command-click multi-selection),
// clearing the selection, adding elements, and taking back the elements
// that panels, menus and header bars changed.
class ComposerSelection : public QObject {
    Q_OBJECT
public:
    explicit ComposerSelection(ComposerScreen &editor);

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

private:
    ComposerScreen &m_editor;
    // Counts the selections: a clearing that waited for the texts gives way
    // to a selection made meanwhile.
    quint64 m_selectionGeneration = 0;
};
