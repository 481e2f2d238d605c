/*
 * Builds the bar for moving between pages, adding and deleting them, and jumping to one. The
 * constructor creates every control once, apart from the go-to drop-down, and refresh() then
 * shows, hides and relabels them from a State. The strip never changes the page itself: buttons
 * and drop-down emit signals, and the display stays as it is until refresh() is called with the
 * new state. With one page only a plain label shows, with more the full row, and with none
 * neither.
 */
#include "composer/widgets/ComposerPagingStrip.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/widgets/IconTextButton.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kPagingAccent = AppColors::color(AppColors::accent);
const QColor kPagingDark = AppColors::color(AppColors::iconInk);

using composerstyle::label;

// The left or right page of a spread: an open book with the page's half
// filled.
QPixmap markerPixmap(composerpages::PageMarker marker)
{
    const qreal dpr = 2.0;
    // Twice the pixels, 64 by 40, for a 32 by 20 picture. The ratio is set before the painter
    // opens, so all drawing below uses the logical size.
    QPixmap pm(QSize(32, 20) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPagingDark, 1.2));
    // The halves span 2 to 15.5 and 16.5 to 30, which leaves a gap of 1 in the middle and a margin
    // of 2 at either side.
    const QRectF left(2, 2, 13.5, 16), right(16.5, 2, 13.5, 16);
    p.setBrush(marker == composerpages::PageMarker::Left ? kPagingAccent : Qt::white);
    p.drawRect(left);
    p.setBrush(marker == composerpages::PageMarker::Right ? kPagingAccent : Qt::white);
    p.drawRect(right);
    return pm;
}

// The first and last page buttons: two chevrons side by side.
QIcon doubleChevron(const QString &direction)
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(24, 24) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QPixmap one = KvGlyphs::editorPixmap(direction, 24, kPagingDark, dpr);
    // The same glyph is drawn twice, 8 apart, and what falls outside the 24 wide picture is cut
    // off. The source rectangle is in the glyph's real pixels, so the whole glyph is scaled into
    // the 24 by 24 target.
    p.drawPixmap(QRectF(-4, 0, 24, 24), one, QRectF(QPointF(0, 0), one.size()));
    p.drawPixmap(QRectF(4, 0, 24, 24), one, QRectF(QPointF(0, 0), one.size()));
    return QIcon(pm);
}

// Text form of the marker, set as a property on the marker label by refreshMarker(); empty when
// there is no marker.
QString markerName(composerpages::PageMarker marker)
{
    switch (marker) {
    case composerpages::PageMarker::Left:
        return QStringLiteral("left");
    case composerpages::PageMarker::Right:
        return QStringLiteral("right");
    default:
        return QString();
    }
}

} // namespace

// The single page label and the row sit side by side between two stretches. refresh() shows at
// most one of them, and the visible one is centred in the space left of rightMargin.
ComposerPagingStrip::ComposerPagingStrip(int width, int height, int rightMargin, QWidget *parent) : QWidget(parent)
{
    setFixedSize(width, height);
    composerstyle::fill(this, Qt::white);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, rightMargin, 0);
    outer->setSpacing(0);
    outer->addStretch();

    m_singlePageLabel = label(QString(), 20, 400, kPagingDark);
    m_singlePageLabel->setObjectName(QStringLiteral("singlePageLabel"));
    outer->addWidget(m_singlePageLabel, 0, Qt::AlignVCenter);

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("pagingStrip"));
    m_row->setFixedWidth(width / 2);
    outer->addWidget(m_row, 0, Qt::AlignVCenter);
    outer->addStretch();

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    // Navigation.
    auto *navigation = new QHBoxLayout();
    // Made without a parent; row takes ownership when addLayout() is called below.
    navigation->setSpacing(2);
    m_firstPage = stepButton(QStringLiteral("double-prev"), QStringLiteral("Prima pagina"), "firstPage", Step::First);
    m_prevPage =
        stepButton(QStringLiteral("prev"), QStringLiteral("Pagina precedente"), "previousPage", Step::Previous);
    m_nextPage = stepButton(QStringLiteral("next"), QStringLiteral("Pagina successiva"), "nextPage", Step::Next);
    m_lastPage = stepButton(QStringLiteral("double-next"), QStringLiteral("Ultima pagina"), "lastPage", Step::Last);
    navigation->addWidget(m_firstPage);
    navigation->addWidget(m_prevPage);
    auto *labelColumn = new QVBoxLayout();
    labelColumn->setSpacing(0);
    m_pageMarker = new QLabel(m_row);
    m_pageMarker->setObjectName(QStringLiteral("pageMarker"));
    m_pageMarker->setFixedHeight(20);
    m_pageMarker->setAlignment(Qt::AlignCenter);
    labelColumn->addWidget(m_pageMarker, 0, Qt::AlignHCenter);
    m_pageLabel = label(QString(), 14, 600, kPagingDark);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // Labels narrower than 90 all take the same room, so the arrows stay put from page to page.
    m_pageLabel->setMinimumWidth(90);
    labelColumn->addWidget(m_pageLabel, 0, Qt::AlignHCenter);
    navigation->addLayout(labelColumn);
    navigation->addWidget(m_nextPage);
    navigation->addWidget(m_lastPage);
    row->addLayout(navigation);
    row->addStretch();

    // Add and delete.
    m_addPage = iconButton(QStringLiteral("add-page"), QStringLiteral("Aggiungi Pagina"), "addPage", 20,
                           [this] { Q_EMIT addPageRequested(); });
    m_delPage = iconButton(QStringLiteral("del-page"), QStringLiteral("Elimina Pagina"), "deletePage", 20,
                           [this] { Q_EMIT deletePageRequested(); });
    row->addWidget(m_addPage);
    row->addWidget(m_delPage);
    row->addStretch();

    // Go to.
    row->addWidget(label(QStringLiteral("Vai a pagina..."), 12, 400, kPagingDark));
    m_goToBox = new QWidget(m_row);
    m_goToBox->setObjectName(QStringLiteral("goToPageBox"));
    m_goToBox->setFixedSize(50, 30);
    // The layout installs itself on the box through its parent argument, which is why no pointer
    // is kept; refreshGoTo() reaches it through layout() and puts the drop-down in.
    new QHBoxLayout(m_goToBox);
    m_goToBox->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_goToBox);
}

// A small icon button that keeps its place when hidden, so the label does
// not jump.
IconTextButton *ComposerPagingStrip::iconButton(const QString &icon, const QString &tip, const char *name, int side,
                                                std::function<void()> action)
{
    IconTextButtonOptions p;
    // The prefix is 7 characters long, so "double-prev" becomes "prev", the glyph that gets
    // doubled. The add and delete icons come from the glyph enum, and any other name is looked up
    // as it is.
    if (icon.startsWith(QLatin1String("double-")))
        p.iconData = doubleChevron(icon.mid(7));
    else if (icon == QLatin1String("add-page"))
        p.iconData = KvGlyphs::editorIcon(KvGlyphs::Glyph::PanelAddPage);
    else if (icon == QLatin1String("del-page"))
        p.iconData = KvGlyphs::editorIcon(KvGlyphs::Glyph::PanelDelPage);
    else
        p.iconData = KvGlyphs::editorIcon(icon);
    p.fontColor = kPagingDark;
    p.icoWidth = 20;
    // Equal minimum and maximum fix the button at side by side pixels: 24 for the steps, 20 for
    // add and delete.
    p.minWidth = side;
    p.minHeight = side;
    p.maxWidth = side;
    p.maxHeight = side;
    p.toolTip = tip;
    p.onTap = std::move(action);
    auto *b = new IconTextButton(std::move(p), m_row);
    b->setObjectName(QString::fromLatin1(name));
    // sizePolicy() returns a copy, so the change takes effect only once it is set back.
    QSizePolicy sp = b->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    b->setSizePolicy(sp);
    return b;
}

// Only the kind of step is sent; working out the target page is left to the receiver.
IconTextButton *ComposerPagingStrip::stepButton(const QString &icon, const QString &tip, const char *name, Step step)
{
    return iconButton(icon, tip, name, 24, [this, step] { Q_EMIT stepRequested(step); });
}

void ComposerPagingStrip::refresh(const State &state)
{
    // Dereferenced without a test, so state.pages must point to a list, though that list may be
    // empty.
    const ComposerPageList &pages = *state.pages;
    const qint64 n = qint64(pages.size());
    const qint64 i = state.current;
    const QString label = composerpages::pageLabel(pages, i);
    m_singlePageLabel->setVisible(n == 1);
    // The n == 1 test also guards front(), which must not be called on an empty list.
    m_singlePageLabel->setText(label.isEmpty() && n == 1 ? pages.front()->pagingDesc().description : label);
    m_row->setVisible(n > 1);
    // The row is hidden at this point, so its controls keep their previous contents until there
    // are two pages or more.
    if (n <= 1)
        return;
    // On the first page both backward buttons go, on the last both forward ones: with 5 pages, i =
    // 4 hides next and last.
    m_firstPage->setVisible(i != 0);
    m_prevPage->setVisible(i != 0);
    m_nextPage->setVisible(i != n - 1);
    m_lastPage->setVisible(i != n - 1);
    // A page without a description of its own is named as the drop-down
    // names it, so the strip never shows an empty label.
    const ComposerPagePtr page = i >= 0 && i < n ? pages[size_t(i)] : ComposerPagePtr();
    m_pageLabel->setText(label.trimmed().isEmpty() && page ? page->pagingDesc().description : label.trimmed());
    // Gets the label as pageLabel() returned it, not the trimmed or replaced text shown above.
    refreshMarker(label, state);
    m_addPage->setVisible(composerpages::canOfferAddPage(state.minSheets, state.maxSheets));
    // Deleting also depends on the number of pages and on the cover, whereas adding looks only at
    // the sheet limits.
    m_delPage->setVisible(composerpages::canOfferDeletePage(state.minSheets, state.cover, n));
    refreshGoTo(pages);
}

void ComposerPagingStrip::refreshMarker(const QString &label, const State &state)
{
    const composerpages::PageMarker marker =
        composerpages::pageMarker(label, state.coverType, state.firstPagePosition, state.current);
    // Set before the branch, so the property is emptied too when the page has no marker.
    m_pageMarker->setProperty("marker", markerName(marker));
    if (marker == composerpages::PageMarker::None)
        m_pageMarker->clear();
    else
        m_pageMarker->setPixmap(markerPixmap(marker));
}

void ComposerPagingStrip::refreshGoTo(const ComposerPageList &pages)
{
    // The drop-down is made again only when its pages changed.
    const std::vector<PagingDesc> entries = composerpages::dropListPages(pages);
    // The entries alone are not enough: on the first call an empty list equals the initial
    // m_goToEntries, yet the drop-down still has to be made.
    if (entries == m_goToEntries && m_goToBox->findChild<AppInputDropDown *>())
        return;
    m_goToEntries = entries;
    // The old drop-down goes before the new one is made, so the box has a single one for
    // findChild() to find. On the first call this deletes null, which does nothing.
    delete m_goToBox->findChild<AppInputDropDown *>();
    AppInputDropDownOptions o;
    o.menuWidth = 210;
    o.size = QStringLiteral("Md");
    // Sends the index stored in the chosen entry, not its position in the drop-down.
    auto *drop = AppInputDropDown::create<PagingDesc>(
        entries, [this](const PagingDesc &d) { Q_EMIT pageRequested(d.index); }, QStringLiteral("description"), o,
        m_goToBox);
    drop->setObjectName(QStringLiteral("goToPage"));
    m_goToBox->layout()->addWidget(drop);
}
