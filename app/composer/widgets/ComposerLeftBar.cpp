#include "composer/widgets/ComposerLeftBar.h"

#include "composer/ComposerScreenWidgets.h"
#include "composer/canvas/ComposerIcons.h"
#include "composer/widgets/IconTextButton.h"

#include <QHash>
#include <QVBoxLayout>

namespace {

const QColor kAccent = QColor::fromRgba(0xFFFF6600);
const QColor kLight = QColor(0xF0, 0xF0, 0xF0);

QString iconFor(qint64 code)
{
    static const QHash<qint64, QString> icons = {{1, QStringLiteral("photos")},      {2, QStringLiteral("layout")},
                                                 {3, QStringLiteral("layout")},      {4, QStringLiteral("backgrounds")},
                                                 {5, QStringLiteral("backgrounds")}, {6, QStringLiteral("text")},
                                                 {7, QStringLiteral("quote")},       {8, QStringLiteral("design")}};
    return icons.value(code);
}

// Inner pages take the sub-themes' backgrounds; the cover takes them (or the
// themes') where it has no cover backgrounds of its own to offer.
bool offersThemeBackgrounds(const ComposerLeftBar::Offer &o)
{
    if (!o.firstPage)
        return o.subThemes > 0;
    return (o.variantCover == 0 && o.subThemes > 0) || (o.variantCover == 1 && !o.coverBackgrounds && o.subThemes > 0)
        || (o.variantCover == 0 && o.themes);
}

} // namespace

std::vector<ComposerLeftBar::Entry> ComposerLeftBar::entriesFor(const Offer &o)
{
    std::vector<Entry> out;
    const bool coverLayoutPage = o.firstPage && (o.variantCover == 1 || (o.photoType == 5 && o.coverLayouts));
    out.push_back({QStringLiteral("Foto"), 1, false});
    if (coverLayoutPage)
        out.push_back({QStringLiteral("Layout"), 2, false});
    if (o.pageLayouts && !coverLayoutPage)
        out.push_back({QStringLiteral("Layout"), 3, false});
    if (o.firstPage && o.variantCover == 1 && o.coverBackgrounds)
        out.push_back({QStringLiteral("Sfondi"), 4, true});
    if (offersThemeBackgrounds(o))
        out.push_back({QStringLiteral("Sfondi"), 5, true});
    out.push_back({QStringLiteral("Testo"), 6, true});
    if (o.quotes)
        out.push_back({QStringLiteral("Frasi Famose"), 7, true});
    if (o.designs)
        out.push_back({QStringLiteral("Design"), 8, true});
    return out;
}

ComposerLeftBar::ComposerLeftBar(int width, int height, QWidget *parent) : QWidget(parent)
{
    setFixedSize(width, height);
    composerstyle::fill(this, QColor(0x3A, 0x3A, 0x3A));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 20, 0, 0);
    m_layout->setSpacing(20);
}

void ComposerLeftBar::refresh(const std::vector<Entry> &entries, qint64 panelCode, bool preview)
{
    QStringList wanted;
    for (const Entry &e : entries)
        wanted << e.caption + QString::number(e.code) + QString::number(e.code == panelCode);
    if (m_shown != wanted) {
        m_shown = wanted;
        m_buttons.clear();
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Entry &e : entries) {
            IconTextButtonOptions p;
            p.text = e.caption;
            p.iconData = ComposerIcons::icon(iconFor(e.code));
            p.fontColor = e.code == panelCode ? kAccent : kLight;
            p.fontSize = 13;
            p.icoWidth = 26;
            p.spaceIconText = 4;
            p.minWidth = 80;
            const qint64 code = e.code;
            const bool check = e.fixedLayoutCheck;
            p.onTap = [this, code, check] { Q_EMIT toolTapped(code, check); };
            auto *button = new IconTextButton(std::move(p), this);
            m_layout->addWidget(button, 0, Qt::AlignHCenter);
            m_buttons << button;
        }
        m_layout->addStretch();
    }
    for (QWidget *button : std::as_const(m_buttons))
        button->setVisible(!preview);
}
