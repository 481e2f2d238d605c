/*
 * Forwards each editor operation to the object that carries it out: page commands, the selection,
 * or the editor itself. The guarded pointer becomes null when the editor is destroyed, and each
 * forwarding method tests it first, so a record may outlive its editor. Only the editor is tested:
 * pageCommands() and selection() are used as returned, so the editor must have them in place
 * before a call arrives.
 */
#include "composer/CallBackComposer.h"

#include "composer/ComposerScreen.h"
#include "composer/parts/ComposerPageCommands.h"
#include "composer/parts/ComposerSelection.h"

CallBackComposer::CallBackComposer(ComposerScreen *editor) : m_editor(editor)
{ }

// The caller does not own the result and must test it for null; ask again rather than keep it,
// since a raw pointer is not cleared when the editor goes.
ComposerScreen *CallBackComposer::editor() const
{
    return m_editor.data();
}

// Operations that later work builds tell the customer they are not there yet.
void CallBackComposer::callBackDeleteElementInPage() const
{
    if (m_editor)
        m_editor->pageCommands()->callBackDeleteElementInPage();
}

void CallBackComposer::callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselect_multi_photo,
                                                  bool invoke_repaintElementsInPage) const
{
    if (m_editor)
        m_editor->selection()->callBackOnTapElementInPage(element, deselect_multi_photo, invoke_repaintElementsInPage);
}

// The photo defaults to an empty pointer in the header, so the editor can receive a null one here.
void CallBackComposer::tapPanelManagement(ComposerPanel panel, const KvPhotoComposerPtr &photo) const
{
    if (m_editor)
        m_editor->tapPanelManagement(panel, photo);
}

void CallBackComposer::callBackClearPage() const
{
    if (m_editor)
        m_editor->pageCommands()->callBackClearPage();
}

void CallBackComposer::callBackDelBackGround() const
{
    if (m_editor)
        m_editor->pageCommands()->callBackDelBackGround();
}

void CallBackComposer::callBackAddPage() const
{
    if (m_editor)
        m_editor->pageCommands()->callBackAddPage();
}

void CallBackComposer::callBackDelPage() const
{
    if (m_editor)
        m_editor->pageCommands()->callBackDelPage();
}

void CallBackComposer::callBackSetBackGroundFromKvPhoto(const KvPhoto &photo) const
{
    if (m_editor)
        m_editor->selection()->callBackSetBackGroundFromKvPhoto(photo);
}

void CallBackComposer::callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update) const
{
    if (m_editor)
        m_editor->selection()->callBackUpdateElementInPage(element, update);
}

// The same object as editor(), seen as a widget. The conversion needs the full ComposerScreen
// class, which the header only declares.
QWidget *CallBackComposer::context() const
{
    return m_editor.data();
}

void CallBackComposer::callBackSetLayoutInPage(bool repaint) const
{
    if (m_editor)
        m_editor->selection()->callBackSetLayoutInPage(repaint);
}

void CallBackComposer::callBackStackElementsInPage(const KvElementStack &stack, bool saveListUndoRedo) const
{
    if (m_editor)
        m_editor->callBackStackElementsInPage(stack, saveListUndoRedo);
}

void CallBackComposer::callBackCropPhotoInPage(const KvElementComposerPtr &element) const
{
    if (m_editor)
        m_editor->selection()->callBackCropPhotoInPage(element);
}

void CallBackComposer::callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo) const
{
    if (m_editor)
        m_editor->selection()->callBackDetachPhotoFromLayout(photo);
}

// The flag is the header's invoke_repaintElementsInPage, true unless the caller says otherwise.
void CallBackComposer::addElementInPage(const KvElementComposerPtr &element, bool invoke) const
{
    if (m_editor)
        m_editor->selection()->addElementInPage(element, invoke);
}

void CallBackComposer::callBackStackElementsPage() const
{
    if (m_editor)
        m_editor->callBackStackElementsPage();
}

// The flags are the header's reloadStackElementsPage and saveListUndoRedo, in that order; swapping
// them would still compile.
void CallBackComposer::onTapInPage(bool reload, bool save) const
{
    if (m_editor)
        m_editor->selection()->onTapInPage(reload, save);
}
