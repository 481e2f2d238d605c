/*
 * Turns key events and secondary clicks into editor commands. A filter on the application sees key
 * events before the widgets do, lets through those that belong to another window, to a covered or
 * loading editor or to a text input, and hands the rest to handleEditorKey. Moves and deletions
 * leave as signals, while copying and pasting go to StaticFunctionComposer, the paste as a task
 * that ends in one repaint. The selection is shared static state of DragDropComposer and is read
 * afresh for each key. installKeyboard has to be called before any key arrives.
 */
#include "composer/parts/ComposerInput.h"

#include "composer/ComposerTransform.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/widgets/KvContextMenu.h"
#include "utils/KvChanges.h"
#include "widgets/Navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Command is the Control key here, as the toolkit maps it on every platform.
bool isEditorKey(const QKeyEvent &e)
{
    const int key = e.key();
    const bool command = e.modifiers().testFlag(Qt::ControlModifier);
    // The modifier is only tested for being among those held, so Command+Shift+C counts as copy
    // too. Arrows and the delete keys count with any modifier.
    return isArrow(key) || key == Qt::Key_Delete || key == Qt::Key_Backspace
        || (command && (key == Qt::Key_C || key == Qt::Key_V));
}

bool isTextInput(const QWidget *w)
{
    // A null widget, such as no focus at all, is no input.
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // A combo box takes typed text only when editable; a plain one leaves the keys to the editor.
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

// Listens to the application's key events for one editor.
class ComposerKeyFilter : public QObject {
public:
    ComposerKeyFilter(ComposerInput *input, QWidget *editor) : QObject(input), m_input(input), m_editor(editor) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // Key events reach the window first and then its widgets: the widget
        // delivery is the one that counts.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Dialogs with a window of their own keep their keys because their window differs from the
        // editor's.
        if (!widget || widget->window() != m_editor->window() || !m_input->isTopScreen())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEditorKey(*key) || ComposerInput::typingGuard(widget))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The editor takes the key before any shortcut does.
            event->accept();
            return true;
        }
        // True stops the event here, so the widget does not get it as well; false lets it go on as
        // usual.
        return m_input->handleEditorKey(key);
    }

private:
    ComposerInput *m_input;
    QWidget *m_editor;
};

} // namespace

// The copied deps still refer to the editor's own flags, so isTopScreen sees their present values
// and not those at construction.
ComposerInput::ComposerInput(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerInput::installKeyboard()
{
    // The filter is installed once; as a child of this object it goes with it, and Qt then drops
    // it from the application.
    if (m_keyFilter)
        return;
    m_keyFilter = new ComposerKeyFilter(this, m_deps.screen);
    qApp->installEventFilter(m_keyFilter);
}

bool ComposerInput::typingGuard(const QWidget *receiver)
{
    if (const auto &properties = DragDropComposer::elementPropertiesController; properties && properties->IsFocused())
        return true;
    // A key an input ignores travels on to its parents and passes the filter again with the parent
    // as receiver, so the focus widget is checked as well.
    return isTextInput(receiver) || isTextInput(QApplication::focusWidget());
}

bool ComposerInput::isTopScreen() const
{
    // A loading editor (its catalogues, or the book it continues, not there
    // yet) takes no key: it shows that it is loading.
    if (m_deps.tasks.isClosed() || !m_deps.initialised || m_deps.loading || !m_deps.screen->isVisible())
        return false;
    // Without a navigator around the editor, its visibility alone decides.
    if (Navigator *nav = Navigator::of(m_deps.screen); nav && nav->top() != m_deps.screen)
        return false;
    // An open dialog or menu uses the arrows and Delete itself.
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool ComposerInput::handleEditorKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool down = event->type() == QEvent::KeyPress;
    if (isArrow(key)) {
        // With nothing selected the arrow is left to the widgets, for instance to scroll.
        if (!DragDropComposer::selectedElementComposer)
            return false;
        // Releasing the key moves nothing.
        if (!down)
            return true;
        // The first press of Left gives dx = -1 and dy = 0; while the key is held, each repeat
        // gives dx = -10.
        const double s = event->isAutoRepeat() ? 10 : 1;
        const double dx = key == Qt::Key_Left ? -s : key == Qt::Key_Right ? s : 0;
        const double dy = key == Qt::Key_Up ? -s : key == Qt::Key_Down ? s : 0;
        // Only an element in the transformable box moves; a photo or text in
        // a layout box keeps its box.
        const KvElementComposerPtr found = composertransform::selectedFreeElement();
        // The key still counts as used, so the page does not scroll under a selected element that
        // cannot move.
        if (!found)
            return true;
        Q_EMIT keyMoveRequested(found, dx, dy);
        return true;
    }
    if (!down)
        return false;
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (!DragDropComposer::selectedElementComposer)
            return false;
        Q_EMIT deleteKeyPressed();
        return true;
    }
    if (command && key == Qt::Key_C) {
        StaticFunctionComposer::copyElementsSelected(m_deps.screen);
        return true;
    }
    if (command && key == Qt::Key_V) {
        pasteCopies();
        return true;
    }
    return false;
}

void ComposerInput::pasteCopies()
{
    // The lambda captures nothing and takes the guarded pointer as a parameter: parameters live in
    // the coroutine's frame, while captures would be gone with the temporary lambda at the first
    // suspension.
    m_deps.tasks.launch(
        [](QPointer<ComposerInput> self) -> QCoro::Task<> {
            StaticFunctionComposer::AddElement add = [self](const KvElementComposerPtr &element, bool repaint) {
                if (self)
                    Q_EMIT self->addElementRequested(element, repaint);
            };
            QCoro::Task<> paste = StaticFunctionComposer::pasteElementsSelected(add);
            // The editor may be closed during this wait, hence the check after it.
            co_await std::move(paste);
            if (!self)
                co_return;
            // The copies show with the selection they left.
            self->m_deps.drawing.repaintKeepingSelection(DragDropComposer::selectedElementComposer, true, true);
        }(QPointer<ComposerInput>(this)),
        "ComposerInput::pasteCopies");
}

QMenu *ComposerInput::elementMenu(const KvElementComposerPtr &element, bool commandHeld)
{
    const std::optional<KvMenu> entries = KvContextMenu::open(element, commandHeld);
    return entries ? KvContextMenu::toMenu(*entries, m_deps.screen) : nullptr;
}

QMenu *ComposerInput::pageMenu()
{
    return KvContextMenu::toMenu(KvPageMenu::entries(m_deps.callBacks), m_deps.screen);
}

void ComposerInput::showContextMenu(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                                    bool commandHeld)
{
    // During a preview run or while loading, a click opens no menu.
    if (m_deps.drawing.previewMode() != PreviewRun::None || m_deps.loading)
        return;
    QMenu *menu = overElement ? elementMenu(element, commandHeld) : pageMenu();
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("composerContextMenu"));
    // popup returns at once, so the menu has to delete itself when it closes; the next click
    // builds a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
