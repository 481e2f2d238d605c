/*
 * Keeps four styling controllers in step with the selected element and shows at most one of their
 * panels, together with a matching bar over the page. refresh() drives it: the selection goes to
 * the controllers first, then the panel is made or redrawn from them, then visibility is set and
 * the bar is replaced if needed. Controllers, panels and bars report back through closures that
 * emit this object's signals. place() has to run before refresh(), which does nothing until a bar
 * parent is known.
 */
#include "composer/stylePanels/ComposerStyleHost.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/EditorHeaders.h"
#include "composer/stylePanels/EffectPanels.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/stylePanels/KvElementPropertiesPanel.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/TextPanel.h"
#include "composer/stylePanels/TextPanelController.h"

#include <QPointer>

ComposerStyleHost::ComposerStyleHost(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("stylePanels"));
    hide();
    // The closures hold a QPointer rather than `this` because elementPropertiesController() shares
    // ownership: that controller can outlive the host, and its callback then finds null and does
    // nothing.
    const QPointer<ComposerStyleHost> self(this);
    auto update = [self](const KvElementComposerPtr &element, ElementUpdate kind) {
        if (self)
            Q_EMIT self->elementUpdated(element, kind);
    };
    auto remove = [self] {
        if (self)
            Q_EMIT self->deleteSelectionRequested();
    };
    m_text = std::make_shared<TextPanelController>(remove, update);
    m_borders = std::make_shared<BordersPanelController>(update);
    m_shadow = std::make_shared<ShadowPanelController>(update);
    m_properties = std::make_shared<KvElementPropertiesController>(update);
}

ComposerStyleHost::~ComposerStyleHost() = default;

// Compares by pointer, so changes inside the same element do not count as a new selection. Passing
// null unselects the controllers and selects nothing.
void ComposerStyleHost::syncSelection(const KvElementComposerPtr &selected, bool afresh)
{
    // Forgetting the remembered element lets the same one get past the equality check, so the
    // controllers are unselected and selected with it again.
    if (afresh)
        m_selection.reset();
    if (selected == m_selection)
        return;
    // Stored before the controllers are called, so a nested call with the same element returns at
    // the check above.
    m_selection = selected;
    // All four drop the old element before any of them takes the new one.
    m_text->OnUnSelected();
    m_shadow->OnUnSelected();
    m_borders->OnUnSelected();
    m_properties->OnUnSelected();
    if (!selected)
        return;
    m_text->OnSelected(selected);
    m_shadow->OnSelected(selected);
    m_borders->OnSelected(selected);
    m_properties->OnSelected(selected);
}

// Only these three controllers need readying; other codes, the text panel's included, fall through
// without effect. `tapped` matters to the properties panel alone.
void ComposerStyleHost::prepare(ComposerPanel panel, const KvPhotoComposerPtr &tapped)
{
    switch (panel) {
    case ComposerPanel::Shadow:
        m_shadow->updateShadowElement();
        break;
    case ComposerPanel::Borders:
        m_borders->updateBorderElement();
        break;
    case ComposerPanel::Properties:
        m_properties->updateController(tapped);
        break;
    default:
        break;
    }
}

// Reparenting hides a widget in Qt, so the host stays out of sight until refresh() shows it.
// Setting m_headerBar is what makes isPlaced() true.
void ComposerStyleHost::place(QWidget *leftPanel, QWidget *headerBar, int width, int height)
{
    setParent(leftPanel);
    setGeometry(0, 0, width, height);
    m_headerBar = headerBar;
    // Read when a panel is made; panels that already exist keep the size they were given.
    m_panelSize = QSize(width, height);
}

// `made` is a reference to the member pointer, so assigning to it below also remembers the panel
// for the next call. Any code other than Text, Shadow or Borders lands on the properties panel,
// here and in the switch, so the two have to stay in agreement.
QWidget *ComposerStyleHost::madePanel(ComposerPanel panel)
{
    // Each panel is made when it is first asked for: an editor opens
    // without them, and most are never shown.
    QWidget *&made = panel == ComposerPanel::Text  ? m_textPanel
        : panel == ComposerPanel::Shadow           ? m_shadowPanel
        : panel == ComposerPanel::Borders          ? m_bordersPanel
                                                   : m_propertiesPanel;
    if (made)
        return made;
    const QPointer<ComposerStyleHost> self(this);
    auto reselect = [self](const KvElementComposerPtr &element) {
        if (self)
            Q_EMIT self->reselectRequested(element);
    };
    auto alert = [self](const QString &text) {
        if (self)
            Q_EMIT self->refused(text);
    };
    // Taken from place(); before that the QSize is invalid and both values are -1.
    const int width = m_panelSize.width();
    const int height = m_panelSize.height();
    switch (panel) {
    case ComposerPanel::Text:
        made = new TextPanel(m_text.get(), width, height, 50, alert, this);
        break;
    case ComposerPanel::Borders:
        made = new BordersPanel(m_borders.get(), width, height, 50, reselect, this);
        break;
    case ComposerPanel::Shadow:
        made = new ShadowPanel(m_shadow.get(), width, height, reselect, this);
        break;
    default:
        made = new KvElementPropertiesPanel(m_properties.get(), width, this);
        break;
    }
    // The stack takes the panel as its child and makes the first one added current; refresh()
    // picks the right one afterwards.
    addWidget(made);
    return made;
}

// isVisible() is also false while a parent is hidden, so this gives null then too.
QWidget *ComposerStyleHost::currentPanel() const
{
    return isVisible() ? currentWidget() : nullptr;
}

// Makes the panel if needed and redraws it from its controller, so the controllers must already
// hold the current selection. The casts rely on madePanel() creating exactly that type for each
// code. Null means the code has no styling panel, and refresh() hides the host.
QWidget *ComposerStyleHost::panelFor(ComposerPanel panel)
{
    switch (panel) {
    case ComposerPanel::Text:
        static_cast<TextPanel *>(madePanel(panel))->refresh();
        return m_textPanel;
    case ComposerPanel::Shadow:
        static_cast<ShadowPanel *>(madePanel(panel))->refresh();
        return m_shadowPanel;
    case ComposerPanel::Borders:
        static_cast<BordersPanel *>(madePanel(panel))->refresh();
        return m_bordersPanel;
    case ComposerPanel::Properties:
        // Moves and resizes made on the page show in the panel at once; the
        // page background's view stays until the selection changes.
        if (!m_properties->backgroundPhotoMode && !m_properties->IsFocused())
            m_properties->updateController();
        static_cast<KvElementPropertiesPanel *>(madePanel(panel))->refresh();
        return m_propertiesPanel;
    default:
        return nullptr;
    }
}

void ComposerStyleHost::refresh(ComposerPanel panel, bool preview)
{
    if (!isPlaced())
        return;
    // Comes before panelFor(), whose panels redraw from what the controllers hold.
    syncSelection(DragDropComposer::selectedElementComposer);
    QWidget *shown = panelFor(panel);
    if (shown) {
        setCurrentWidget(shown);
        raise();
    }
    // In a preview the panel is still brought up to date, only not shown. Without a panel the old
    // current widget stays in the stack, hidden along with the host.
    setVisible(shown != nullptr && !preview);
    refreshHeaderBar(panel);
}

// Each bar gets its own set of closures, every one guarded by the QPointer in case it is called
// after the host is gone.
editorheaders::Operations ComposerStyleHost::operations()
{
    const QPointer<ComposerStyleHost> self(this);
    editorheaders::Operations ops;
    ops.tapPanel = [self](ComposerPanel panel) {
        if (self)
            Q_EMIT self->panelRequested(panel);
    };
    ops.deleteSelection = [self] {
        if (self)
            Q_EMIT self->deleteSelectionRequested();
    };
    ops.reselect = [self](const KvElementComposerPtr &element) {
        if (self)
            Q_EMIT self->reselectRequested(element);
    };
    ops.alert = [self](const QString &text) {
        if (self)
            Q_EMIT self->refused(text);
    };
    ops.deleteBackground = [self] {
        if (self)
            Q_EMIT self->deleteBackgroundRequested();
    };
    ops.setBackground = [self](const KvPhoto &photo) {
        if (self)
            Q_EMIT self->backgroundRequested(photo);
    };
    // The signal carries a photo, so an element of another kind is dropped here.
    ops.editPhoto = [self](const KvElementComposerPtr &element) {
        if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element); self && photo)
            Q_EMIT self->editPhotoRequested(photo);
    };
    ops.insertText = [self](const KvTextComposerPtr &text) {
        if (self)
            Q_EMIT self->insertTextRequested(text);
    };
    return ops;
}

void ComposerStyleHost::refreshHeaderBar(ComposerPanel panel)
{
    // Made again only when what it shows changes.
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    const editorheaders::Bar bar = editorheaders::barFor(panel, selected);
    // The photo bar picks its background button and its properties button when built, so both
    // conditions belong in the key. A photo bar with a selection on a page without background
    // gives "PhotoHeader01". Which element is selected is left out, because the buttons look that
    // up when tapped.
    const QString key = editorheaders::barName(bar) + QString::number(DragDropComposer::pageHasBackgound())
        + QString::number(bool(selected));
    if (key == m_headerBarKey && m_headerBarView)
        return;
    m_headerBarKey = key;
    // Null the first time, which delete ignores.
    delete m_headerBarView;
    const int w = m_headerBar->width();
    const int h = m_headerBar->height();
    switch (bar) {
    case editorheaders::Bar::Photo:
        m_headerBarView = new editorheaders::PhotoHeader(w, h, operations(), m_headerBar);
        break;
    case editorheaders::Bar::Text:
        m_headerBarView = new editorheaders::TextHeader(w, h, operations(), m_text.get(), m_headerBar);
        break;
    case editorheaders::Bar::Cliparts:
        m_headerBarView = new editorheaders::ClipartsHeader(w, h, operations(), m_headerBar);
        break;
    default:
        m_headerBarView = editorheaders::emptyHeader(bar, w, h, m_headerBar);
        break;
    }
    m_headerBarView->move(0, 0);
    // A child added to a parent that is already visible stays hidden until shown.
    m_headerBarView->show();
}
