#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/widgets/KvPositioned.h"

#include <QPointer>

class ComposerScreen;
class QWidget;

// The open editor's operations, as menus, panels, header bars and the
// project store reach them. The record holds the editor through a guarded
// pointer: once that editor is closed every call does nothing and the
// context is null.
class CallBackComposer {
public:
    explicit CallBackComposer(ComposerScreen *editor);

    bool isAlive() const { return !m_editor.isNull(); }
    ComposerScreen *editor() const;

    void callBackDeleteElementInPage() const;
    void callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselect_multi_photo = true,
                                    bool invoke_repaintElementsInPage = true) const;
    void tapPanelManagement(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer = {}) const;
    void callBackClearPage() const;
    void callBackDelBackGround() const;
    void callBackAddPage() const;
    void callBackDelPage() const;
    void callBackSetBackGroundFromKvPhoto(const KvPhoto &photo) const;
    void callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update) const;
    QWidget *context() const;
    void callBackSetLayoutInPage(bool repaint) const;
    void callBackStackElementsInPage(const KvElementStack &stack, bool saveListUndoRedo = true) const;
    void callBackCropPhotoInPage(const KvElementComposerPtr &element) const;
    void callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo) const;
    void addElementInPage(const KvElementComposerPtr &element, bool invoke_repaintElementsInPage = true) const;
    void callBackStackElementsPage() const;
    void onTapInPage(bool reloadStackElementsPage = true, bool saveListUndoRedo = true) const;

private:
    QPointer<ComposerScreen> m_editor;
};
