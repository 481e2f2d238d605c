/*
 * Decides which tools a page offers and shows them as a column of icon buttons. entriesFor() is a
 * pure function from an Offer to an ordered list; the caller passes that list to refresh(), which
 * builds the buttons and remembers a key of what it built. A tap changes nothing here: it emits
 * toolTapped with the entry's panel and check flag, and the highlight moves only when refresh() is
 * called with another panel on show.
 */
#include "composer/widgets/ComposerLeftBar.h"

#include "composer/ComposerScreenWidgets.h"
#include "composer/widgets/IconTextButton.h"
#include "services/models/KvBackendCodes.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QVBoxLayout>

namespace {

const QColor kAccent = AppColors::color(AppColors::accent);
const QColor kLight = AppColors::color(AppColors::panelFill);

QString iconFor(ComposerPanel panel)
{
    switch (panel) {
    case ComposerPanel::Photos:
        return QStringLiteral("photos");
    case ComposerPanel::CoverLayouts:
    case ComposerPanel::PageLayouts:
        return QStringLiteral("layout");
    case ComposerPanel::CoverBackgrounds:
    case ComposerPanel::ThemeBackgrounds:
        return QStringLiteral("backgrounds");
    case ComposerPanel::Text:
        return QStringLiteral("text");
    case ComposerPanel::Quotes:
        return QStringLiteral("quote");
    case ComposerPanel::Designs:
        return QStringLiteral("design");
    // Panels without a tool in the bar get an empty icon name.
    default:
        return QString();
    }
}

// Inner pages take the sub-themes' backgrounds; the cover takes them (or the
// themes') where it has no cover backgrounds of its own to offer.
bool offersThemeBackgrounds(const ComposerLeftBar::Offer &o)
{
    if (!o.firstPage)
        return o.subThemes > 0;
    // With variantCover 0, sub-themes or themes are enough. With 1, only sub-themes count, and
    // only when there are no cover backgrounds. Any other value offers none.
    return (o.variantCover == 0 && o.subThemes > 0) || (o.variantCover == 1 && !o.coverBackgrounds && o.subThemes > 0)
        || (o.variantCover == 0 && o.themes);
}

} // namespace

std::vector<ComposerLeftBar::Entry> ComposerLeftBar::entriesFor(const Offer &o)
{
    std::vector<Entry> out;
    // Variant 1 gets the cover layout tool even when coverLayouts is false; a Garment cover needs
    // that flag. The page layout tool below is shut out by this value, so "Layout" appears at most
    // once.
    const bool coverLayoutPage =
        o.firstPage && (o.variantCover == 1 || (o.photoType == KvPhotoType::Garment && o.coverLayouts));
    out.push_back({QStringLiteral("Foto"), ComposerPanel::Photos, false});
    if (coverLayoutPage)
        out.push_back({QStringLiteral("Layout"), ComposerPanel::CoverLayouts, false});
    if (o.pageLayouts && !coverLayoutPage)
        out.push_back({QStringLiteral("Layout"), ComposerPanel::PageLayouts, false});
    // Cannot appear together with the theme backgrounds below, which on a variant 1 cover require
    // coverBackgrounds to be false.
    if (o.firstPage && o.variantCover == 1 && o.coverBackgrounds)
        out.push_back({QStringLiteral("Sfondi"), ComposerPanel::CoverBackgrounds, true});
    if (offersThemeBackgrounds(o))
        out.push_back({QStringLiteral("Sfondi"), ComposerPanel::ThemeBackgrounds, true});
    out.push_back({QStringLiteral("Testo"), ComposerPanel::Text, true});
    if (o.quotes)
        out.push_back({QStringLiteral("Frasi Famose"), ComposerPanel::Quotes, true});
    if (o.designs)
        out.push_back({QStringLiteral("Design"), ComposerPanel::Designs, true});
    return out;
}

ComposerLeftBar::ComposerLeftBar(int width, int height, QWidget *parent) : QWidget(parent)
{
    setFixedSize(width, height);
    composerstyle::fill(this, AppColors::color(AppColors::leftBarFill));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 20, 0, 0);
    m_layout->setSpacing(20);
}

void ComposerLeftBar::refresh(const std::vector<Entry> &entries, ComposerPanel shown, bool preview)
{
    QStringList wanted;
    // Each key joins caption, panel number and 1 or 0 for the panel on show, so moving the
    // highlight also causes a rebuild. The check flag is not part of it; entriesFor() gives a
    // panel the same flag each time.
    for (const Entry &e : entries)
        wanted << e.caption + QString::number(qint64(e.panel)) + QString::number(e.panel == shown);
    if (m_shown != wanted) {
        m_shown = wanted;
        // Emptied before the widgets are deleted, so the list holds no dangling pointers.
        m_buttons.clear();
        // takeAt() hands over the item but not its widget, so both are deleted. The closing
        // stretch has no widget, and deleting null does nothing.
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Entry &e : entries) {
            IconTextButtonOptions p;
            p.text = e.caption;
            p.iconData = KvGlyphs::editorIcon(iconFor(e.panel));
            p.fontColor = e.panel == shown ? kAccent : kLight;
            p.fontSize = 13;
            p.icoWidth = 26;
            p.spaceIconText = 4;
            p.minWidth = 80;
            // Copied because the tap handler outlives the loop and the caller's entries.
            const ComposerPanel panel = e.panel;
            const bool check = e.fixedLayoutCheck;
            p.onTap = [this, panel, check] { Q_EMIT toolTapped(panel, check); };
            auto *button = new IconTextButton(std::move(p), this);
            m_layout->addWidget(button, 0, Qt::AlignHCenter);
            m_buttons << button;
        }
        m_layout->addStretch();
    }
    // Done outside the rebuild, so entering or leaving preview only toggles the buttons, and newly
    // made ones get the right state as well.
    for (QWidget *button : std::as_const(m_buttons))
        button->setVisible(!preview);
}
