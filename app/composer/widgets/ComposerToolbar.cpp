/*
 * Builds two bars that hold no editor state of their own. The toolbar's constructor lays out its
 * controls from left to right, and each click is turned into a signal. What the bar shows comes
 * back through refresh(), which sets the save text, the dot, the undo and redo buttons and two
 * groups that can be hidden. The page menu is the exception: it reads the shared page list itself
 * whenever it opens. The preview bar follows the same pattern with one progress text and one
 * button.
 */
#include "composer/widgets/ComposerToolbar.h"

#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/widgets/IconTextButton.h"
#include "composer/widgets/KvMenuRows.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

using composerstyle::divider;
using composerstyle::label;

const QColor kToolbarAccent = AppColors::color(AppColors::accent);
const QColor kToolbarDark = AppColors::color(AppColors::iconInk);
const QColor kToolbarGrey = AppColors::color(AppColors::textMuted);

// addAlignTools() appends this to the tip of each alignment and sizing button.
const QString kMultiHint = QStringLiteral(
    "\n\rPer selezionare più oggetti tieni premuto \n\ril tasto ctrl e fai click sull´oggetto da selezionare");

// A caption of two words gives up its one line before anything is squeezed:
// a product that shows every group is wider than the smallest window, and
// the toolbar's height holds two lines.
QLabel *caption(const QString &text)
{
    QLabel *l = label(text, 13, 400, kToolbarDark);
    l->setWordWrap(true);
    return l;
}

// Adding and deleting pages are offered only where the product has
// optional pages to draw them from.
bool hasOptionalPages()
{
    // The shared list pointer is dereferenced unchecked, so it must be set before the page menu
    // opens. Null pages are skipped, and a page without an `optional` value counts as not
    // optional.
    const ComposerPageList &pages = *DragDropComposer::listFullPagesComposer;
    return std::any_of(pages.begin(), pages.end(),
                       [](const ComposerPagePtr &p) { return p && p->optional.value_or(0) == 1; });
}

// One row describes one button: its icon, its tip as UTF-8 text and the command its click sends.
// The buttons appear in the order of the rows.
struct AlignTool {
    const char *icon;
    const char *tip;
    composergeometry::AlignCommand command;
};

using composergeometry::AlignCommand;
const AlignTool kAligns[] = {
    {"align-left", "Allinea tutti gli oggetti selezionati a sinistra.", AlignCommand::Left},
    {"align-hcenter", "Allinea tutti gli oggetti selezionati al centro.", AlignCommand::Centres},
    {"align-right", "Allinea tutti gli oggetti selezionati a destra.", AlignCommand::Right},
    {"align-top", "Allinea tutti gli oggetti selezionati in alto.", AlignCommand::Top},
    {"align-vcenter", "Allinea tutti gli oggetti selezionati al centro.", AlignCommand::Middles},
    {"align-bottom", "Allinea tutti gli oggetti selezionati in basso.", AlignCommand::Bottom},
};
const AlignTool kSizes[] = {
    {"same-width", "Rendi tutti gli oggetti selezionati della stessa larhgezza.", AlignCommand::SameWidth},
    {"same-height", "Rendi tutti gli oggetti selezionati della stessa altezza.", AlignCommand::SameHeight},
};

} // namespace

ComposerToolbar::ComposerToolbar(int height, double leftBarWidth, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    composerstyle::fill(this, AppColors::color(AppColors::barLight));
    auto *row = new QHBoxLayout(this);
    // The row's start follows the left bar's width: a bar of 100 gives 100 / 2 - 22 = 28, with any
    // fraction cut off.
    row->setContentsMargins(int(leftBarWidth / 2 - 22), 0, 16, 0);
    row->setSpacing(4);
    row->addWidget(tool(QStringLiteral("home"), QStringLiteral("Home"), [this] { Q_EMIT homeRequested(); }));
    row->addWidget(divider());
    row->addWidget(caption(QStringLiteral("Opzioni pagina")));
    row->addWidget(pagesMenuButton());
    row->addWidget(divider());
    // Caption, button and closing divider share one box, so refresh() hides them together and no
    // stray divider is left beside undo.
    m_autoComposeGroup =
        group({caption(QStringLiteral("Autocomposizione")),
               tool(QStringLiteral("blocks"), QStringLiteral("Usa sfondi e layout per autocomporre il tuo prodotto"),
                    [this] { Q_EMIT autoComposeRequested(); }),
               divider()});
    row->addWidget(m_autoComposeGroup);
    m_undoButton = tool(QStringLiteral("undo"), QStringLiteral("Annulla"), [this] { Q_EMIT undoRedoRequested(-1); });
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    row->addWidget(m_undoButton);
    m_redoButton = tool(QStringLiteral("redo"), QStringLiteral("Ripeti"), [this] { Q_EMIT undoRedoRequested(1); });
    m_redoButton->setObjectName(QStringLiteral("redoButton"));
    row->addWidget(m_redoButton);
    addAlignTools(row);
    // Here the divider leads the group: when the group is hidden, the divider added after it still
    // separates the sizing tools from the preview.
    m_changeFormatGroup = group({divider(), caption(QStringLiteral("Cambia formato")),
                                 tool(QStringLiteral("layout"), QStringLiteral("Cambia formato del prodotto"),
                                      [this] { Q_EMIT changeFormatRequested(); })});
    row->addWidget(m_changeFormatGroup);
    row->addWidget(divider());
    row->addWidget(caption(QStringLiteral("Anteprima")));
    row->addWidget(tool(QStringLiteral("eye"), QStringLiteral("Visualizza lanteprima del prodotto"),
                        [this] { Q_EMIT overviewRequested(); }));
    row->addWidget(divider());
    // The stretch takes the spare width and pushes the save box to the right end.
    row->addStretch();
    row->addWidget(saveBox(height));
}

// Equal minimum and maximum sizes keep the button from growing or shrinking in the row.
// IconTextButton adds its margin of 2 on each side, so 28 becomes 32 on screen.
IconTextButton *ComposerToolbar::tool(const QString &icon, const QString &tip, std::function<void()> action)
{
    IconTextButtonOptions p;
    p.iconData = KvGlyphs::editorIcon(icon);
    p.fontColor = kToolbarDark;
    p.icoWidth = 18;
    p.minWidth = 28;
    p.maxWidth = 28;
    p.minHeight = 28;
    p.maxHeight = 28;
    p.toolTip = tip;
    p.onTap = std::move(action);
    return new IconTextButton(std::move(p), this);
}

// The widgets exist before the box does; adding them to its layout makes them its children. Hiding
// or deleting the box therefore hides or deletes them too.
QWidget *ComposerToolbar::group(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget *w : widgets)
        row->addWidget(w);
    return box;
}

QWidget *ComposerToolbar::pagesMenuButton()
{
    auto *pages = new QToolButton(this);
    pages->setText(QStringLiteral("Pagine"));
    pages->setToolTip(QStringLiteral("Opzioni pagine"));
    pages->setIcon(KvGlyphs::editorIcon(QStringLiteral("arrow-down")));
    pages->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pages->setLayoutDirection(Qt::RightToLeft);
    pages->setAutoRaise(true);
    // A click anywhere on the button opens the menu at once, as the button has no action of its
    // own.
    pages->setPopupMode(QToolButton::InstantPopup);
    // Its own arrow says it opens a menu: the style's small one would sit
    // under the "P", the button running right to left.
    pages->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with it.
    auto *menu = new QMenu(pages);
    menu->setObjectName(QStringLiteral("pageOptionsMenu"));
    // The button runs right to left to put its arrow after "Pagine"; the
    // menu would take that direction from it and draw its icons on the right.
    kvmenurows::apply(menu);
    // Made when it opens: what it offers depends on the pages at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Without clearing, each opening would add the entries again. The menu owns its actions,
        // so the old ones go together with their connections.
        menu->clear();
        // `entry` may capture by reference because it is used only during this call. The triggered
        // handler runs later and holds its own copy of the command.
        auto entry = [&](const QString &text, KvGlyphs::Glyph icon, PageCommand command) {
            QAction *act = menu->addAction(KvGlyphs::editorIcon(icon), text);
            connect(act, &QAction::triggered, this, [this, command] { Q_EMIT pageCommandRequested(command); });
        };
        using KvGlyphs::Glyph;
        entry(QStringLiteral("Svuota Pagina"), Glyph::PanelClearPage, PageCommand::Clear);
        if (hasOptionalPages()) {
            entry(QStringLiteral("Aggiungi Pagina"), Glyph::PanelAddPage, PageCommand::Add);
            entry(QStringLiteral("Elimina Pagina"), Glyph::PanelDelPage, PageCommand::Delete);
        }
        entry(QStringLiteral("Elimina Sfondo"), Glyph::StyleNoBackground, PageCommand::DeleteBackground);
        entry(QStringLiteral("Elimina Layout"), Glyph::EditorNoLayout, PageCommand::DeleteLayout);
    });
    pages->setMenu(menu);
    return pages;
}

void ComposerToolbar::addAlignTools(QHBoxLayout *row)
{
    // The click handler outlives this call, so it keeps a copy of the command and not the
    // reference `t`.
    auto add = [this, row](const AlignTool &t) {
        const AlignCommand command = t.command;
        row->addWidget(tool(QLatin1String(t.icon), QString::fromUtf8(t.tip) + kMultiHint,
                            [this, command] { Q_EMIT alignRequested(command); }));
    };
    row->addWidget(divider());
    row->addWidget(caption(QStringLiteral("Allinea  ")));
    for (const AlignTool &t : kAligns)
        add(t);
    row->addWidget(divider());
    row->addWidget(caption(QStringLiteral("Dimensiona  ")));
    for (const AlignTool &t : kSizes)
        add(t);
}

// The button and the dot are placed by hand, not by a layout, because they overlap. The dot is
// made after the button and so lies above it.
QWidget *ComposerToolbar::saveBox(int height)
{
    auto *box = new QWidget(this);
    box->setFixedSize(80, height);
    AppButtonOptions so = AppButtonOptions::outlined(kToolbarAccent, kToolbarAccent);
    so.width = 70;
    so.height = 28;
    so.fontSize = 12;
    m_saveButton = new AppButton([this] { Q_EMIT saveRequested(); }, QStringLiteral("Salva"), so, box);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setGeometry(5, (height - 28) / 2, 70, 28);
    // The red dot over the button's top right corner: unsaved changes.
    m_unsavedDot = new QWidget(box);
    m_unsavedDot->setObjectName(QStringLiteral("unsavedDot"));
    m_unsavedDot->setFixedSize(12, 12);
    m_unsavedDot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 6px;").arg(AppColors::css(AppColors::unsavedDot)));
    // With a height of 48 the button covers x 5 to 75 and starts at y 10. The dot lands at x 64, y
    // 7 and, being 12 wide, reaches 1 past the right edge and 3 above the top.
    m_unsavedDot->move(5 + 70 - 5 - 12 + 6, (height - 28) / 2 + 5 - 8);
    return box;
}

// Applies the whole state each time, so the caller must fill in every field: one left out falls
// back to false and, for instance, hides its group. The save button stays enabled when the state
// is saved; only its text and the dot change.
void ComposerToolbar::refresh(const State &state)
{
    m_saveButton->labelView()->label()->setText(state.saved ? QStringLiteral("Salvato") : QStringLiteral("Salva"));
    m_unsavedDot->setVisible(!state.saved);
    m_undoButton->setEnabled(state.canUndo);
    m_redoButton->setEnabled(state.canRedo);
    m_autoComposeGroup->setVisible(state.showAutoCompose);
    m_changeFormatGroup->setVisible(state.showChangeFormat);
}

// --- preview bar ---------------------------------------------------------------

ComposerPreviewBar::ComposerPreviewBar(int height, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    composerstyle::fill(this, AppColors::color(AppColors::shade));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 50, 0);
    m_progress = label(QString(), 14, 500, kToolbarGrey);
    m_progress->setObjectName(QStringLiteral("previewProgress"));
    row->addWidget(m_progress);
    row->addStretch();
    AppButtonOptions so;
    so.width = 200;
    so.height = 30;
    so.fontSize = 12;
    so.bgColor = kToolbarDark;
    so.textColor = Qt::white;
    // The button has no text until the first refresh(), which picks it by the kind of run.
    m_stop = new AppButton([this] { Q_EMIT stopRequested(); }, QString(), so, this);
    m_stop->setObjectName(QStringLiteral("stopPreview"));
    row->addWidget(m_stop);
}

void ComposerPreviewBar::refresh(const QString &progress, PreviewRun run)
{
    m_progress->setText(progress);
    // Any run other than Overview gets the text for going back to the composer.
    m_stop->labelView()->label()->setText(run == PreviewRun::Overview ? QStringLiteral("Annulla Anteprima")
                                                                      : QStringLiteral("Torna al composer"));
}
